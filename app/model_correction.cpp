/*
 * Creates the redirect list up front and releases it in dealloc.
 */
#include "app/model_correction.h"

ModelCorrection::ModelCorrection() : redirects(new TypedObjectArray<BRXModelLine>()) {}

void ModelCorrection::dealloc() {
  releaseObject(redirects);
  redirects = nullptr;
  RefObject::dealloc();
}

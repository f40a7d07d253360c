#include <cstdio>

#include "app/knobflip_app.h"
#include "app/process_guards.h"

int main(int argc, char** argv) {
  // Whole lines leave at once, so standard output stays in order with standard error when both go
  // to the same place.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  guardProcess();
  KnobflipApp* app = new KnobflipApp();
  int result = app->run(argc, argv);
  app->release();
  return result;
}

#include "app/knobflip_app.h"

int main(int argc, char** argv) {
  KnobflipApp* app = new KnobflipApp();
  int result = app->run(argc, argv);
  app->release();
  return result;
}

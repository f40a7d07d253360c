#include <cstdio>
#include <string>
#include <vector>

#include "app/knobflip_app.h"
#include "app/process_guards.h"
#include "foundation/platform/platform.h"

int main(int argc, char** argv) {
  // Whole lines leave at once, so standard output stays in order with standard error when both go
  // to the same place.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  platform::showUtf8OnConsole();
  guardProcess();
  // The tool works in UTF-8 on every system, names from the command line included.
  const std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  KnobflipApp* app = new KnobflipApp();
  int result = app->run(static_cast<int>(pointers.size()), pointers.data());
  app->release();
  return result;
}

#ifndef KNOBFLIP_APP_RUN_MODES_H
#define KNOBFLIP_APP_RUN_MODES_H

/// What the options of the command line ask of the whole run.
struct RunModes {
  /// -d: delete the copies that an earlier run wrote, instead of writing them.
  bool deleteMode = false;
  /// False with -s (safe mode): a copy that exists already is kept as it is.
  bool overwrite = true;
  /// -v: print every load problem, and every copy kept or deleted.
  bool verbose = false;
  /// -m: MPD files are corrected too, instead of refused.
  bool mpdFiles = false;
  /// -l: the copies of library files go into the folder of the command-line file, not into the
  /// library.
  bool copiesInModelFolder = false;
  /// -a: the hollow stud (stud2.dat), on which some renderers draw a logo too, counts as a stud.
  bool hollowStuds = false;
};

#endif

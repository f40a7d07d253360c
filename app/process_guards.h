#ifndef KNOBFLIP_APP_PROCESS_GUARDS_H
#define KNOBFLIP_APP_PROCESS_GUARDS_H

/// Makes the ways a run can end early leave no partial file behind: an interruption removes the
/// temporaries being written before the process ends as the interruption ends it, and an allocation
/// failure removes them too and ends the run with "Out of memory.", exit status 1, instead of an abort.
/// For the process of the tool, not for programs that run it in process.
void guardProcess();

#endif

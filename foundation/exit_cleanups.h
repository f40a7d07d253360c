#ifndef KNOBFLIP_FOUNDATION_EXIT_CLEANUPS_H
#define KNOBFLIP_FOUNDATION_EXIT_CLEANUPS_H

/// Registers, once per process, the foundation's exit cleanups with std::atexit: first the alert
/// center's release, then the release pool's drain, so at exit the pool drains before the center
/// goes. Runs during static initialisation and again, harmlessly, on first use of either owner.
void installFoundationExitCleanups();

/// Registers CLEANUP with std::atexit after the foundation's own, so that it runs before them at
/// exit (exit handlers run in reverse order of registration). Returns false when refused.
bool registerExitCleanup(void (*cleanup)());

#endif

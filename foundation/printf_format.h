#ifndef KNOBFLIP_FOUNDATION_PRINTF_FORMAT_H
#define KNOBFLIP_FOUNDATION_PRINTF_FORMAT_H

// Marks a function whose parameter number FORMATINDEX (from 1; a member function's object counts
// as 1) is a printf format followed by its arguments, so that the compiler checks every call.
#if defined(__GNUC__)
#define KNOBFLIP_PRINTF_FORMAT(formatIndex) __attribute__((format(printf, formatIndex, formatIndex + 1)))
#else
#define KNOBFLIP_PRINTF_FORMAT(formatIndex)
#endif

#endif

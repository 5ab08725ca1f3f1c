#ifndef CORVANTIS_PLATFORM_H
#define CORVANTIS_PLATFORM_H

// Everything the SDK exports is marked with CORV_API; the libraries are built with
// hidden visibility so only these names (and their type information) leave them.
#define CORV_API __attribute__((visibility("default")))
#define CORV_LOCAL __attribute__((visibility("hidden")))

#ifndef QORL_CORVANTIS_VERSION_MAJOR
#define QORL_CORVANTIS_VERSION_MAJOR 4
#define QORL_CORVANTIS_VERSION_MINOR 2
#define QORL_CORVANTIS_VERSION_TYPE 0
#define QORL_CORVANTIS_VERSION_BUILD 46
#endif

#endif

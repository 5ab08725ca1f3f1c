#ifndef CORVANTIS_EMU_LIBRARYINFO_H
#define CORVANTIS_EMU_LIBRARYINFO_H

#include <Corvantis/Corvantis.h>

namespace Corvantis
{
    namespace Emu
    {
        // The version every emulated system reports.
        LibraryVersion CurrentLibraryVersion();
    } // namespace Emu
} // namespace Corvantis

#endif

// Arrival and removal events of cameras and interfaces, delivered on the SDK's system event
// thread to the handlers registered on the system and on the interfaces. The system and
// its interfaces call these hooks after their own bookkeeping, without their locks held.
//
// Cameras and interfaces are unplugged and plugged in again with the exported emulator
// functions (reachable from Python through ctypes on the loaded libCorvantis.so.4):
//   int corv_emu_unplug_camera(const char *serial);    camera leaves its interface
//   int corv_emu_plug_camera(const char *serial);      and comes back
//   int corv_emu_unplug_interface(const char *id);     interface leaves (its cameras too)
//   int corv_emu_plug_interface(const char *id);
// Each returns 0 when done, 1 for an unknown serial or interface, 2 when it is already in
// that state, 3 when the system is not in use. Events are queued: the functions return
// before the handlers run.
#pragma once

#include <Corvantis/Corvantis.h>

namespace Corvantis
{
    namespace Emu
    {
        namespace Events
        {
            void RegisterSystem(EventHandler &h);
            void UnregisterSystem(EventHandler &h); // waits for its deliveries
            void RegisterInterface(const IInterface *iface, EventHandler &h);
            void UnregisterInterface(const IInterface *iface, EventHandler &h);
            void ForgetInterface(const IInterface *iface);
            void ForgetSystem();
        } // namespace Events
    } // namespace Emu
} // namespace Corvantis

extern "C"
{
    CORV_API int corv_emu_unplug_camera(const char *serial);
    CORV_API int corv_emu_plug_camera(const char *serial);
    CORV_API int corv_emu_unplug_interface(const char *id);
    CORV_API int corv_emu_plug_interface(const char *id);
}

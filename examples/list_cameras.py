"""List the transport interfaces and the cameras on them."""
import PyCorv


def main() -> None:
    # The system context releases the system (after the lists and cameras made inside) at exit.
    with PyCorv.System.GetInstance() as system:
        v = system.GetLibraryVersion()
        print("Corvantis SDK %d.%d.%d.%d" % (v.major, v.minor, v.type, v.build))
        for iface in system.GetInterfaces():
            print(iface)
            # each interface has its own camera list
            for cam in iface.GetCameras():
                tl = cam.TLDevice  # transport-layer facts: readable without Init
                print("   ", tl.DeviceModelName.GetValue(), tl.DeviceSerialNumber.GetValue(),
                      tl.DeviceUserID.GetValue())
        cams = system.GetCameras()
        print("%d camera(s) in all; the last one: %r" % (len(cams), cams[-1] if len(cams) else None))


if __name__ == "__main__":
    main()

"""The main job: report the SDK the binding runs on and what it sees.

Grows into a full acquisition as the camera emulation lands.
"""
import PyCorv


def main() -> int:
    print("PyCorv", PyCorv.__version__)
    print("SDK library version %d.%d.%d.%d" % (PyCorv.QORL_CORVANTIS_VERSION_MAJOR, PyCorv.QORL_CORVANTIS_VERSION_MINOR,
                                               PyCorv.QORL_CORVANTIS_VERSION_TYPE, PyCorv.QORL_CORVANTIS_VERSION_BUILD))
    get_instance = getattr(PyCorv, "System", None)
    if get_instance is None or not hasattr(get_instance, "GetInstance"):
        print("Cameras: the emulated camera system is not part of this build yet")
        return 0
    system = PyCorv.System.GetInstance()
    cams = system.GetCameras()
    print("Cameras: %d" % cams.GetSize())
    cams.Clear()
    system.ReleaseInstance()
    return 0


if __name__ == "__main__":
    raise SystemExit(main())

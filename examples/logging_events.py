"""Logging: the SDK's log messages delivered to a Python handler."""
import PyCorv


class Printer(PyCorv.LoggingEventHandler):
    def __init__(self) -> None:
        super().__init__()
        self.lines: list = []

    def OnLogEvent(self, event: PyCorv.LoggingEventDataPtr) -> None:
        self.lines.append("%s %-5s %s: %s" % (event.GetTimestamp(), event.GetPriorityName(),
                                                event.GetCategoryName(), event.GetLogMessage()))


def main() -> None:
    with PyCorv.System.GetInstance() as system:
        printer = Printer()
        system.SetLoggingEventPriorityLevel(PyCorv.CorvantisLogLevel.INFO)
        system.RegisterLoggingEventHandler(printer)
        try:
            with system.GetCameras()[0] as cam:  # Init, acquisition and DeInit all log
                cam.Width.SetValue(min(64, cam.Width.GetMax()))
                cam.Height.SetValue(min(48, cam.Height.GetMax()))
                for _ in cam.images(count=1, timeout=2000):
                    pass
        finally:
            system.UnregisterLoggingEventHandler(printer)
            system.SetLoggingEventPriorityLevel(PyCorv.CorvantisLogLevel.OFF)
        print("\n".join(printer.lines))


if __name__ == "__main__":
    main()

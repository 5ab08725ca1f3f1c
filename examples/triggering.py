"""Software and hardware-style triggering: one frame per trigger."""
import PyCorv


def main() -> None:
    with PyCorv.System.GetInstance() as system:
        with system.GetCameras()[0] as cam:
            cam.Width.SetValue(min(160, cam.Width.GetMax()))
            cam.Height.SetValue(min(120, cam.Height.GetMax()))
            cam.TriggerMode.SetValue(PyCorv.TriggerMode.Off)  # selector and source change with the trigger off
            cam.TriggerSelector.SetValue(PyCorv.TriggerSelector.FrameStart)
            cam.TriggerSource.SetValue(PyCorv.TriggerSource.Software)
            cam.TriggerMode.SetValue(PyCorv.TriggerMode.On)
            with cam.acquisition():
                for _ in range(3):
                    cam.TriggerSoftware.Execute()  # one frame per software trigger
                    with cam.GetNextImage(2000) as image:
                        print("software trigger ->", image)
                # nothing arrives without a trigger: the wait times out
                try:
                    cam.GetNextImage(100).Release()
                except PyCorv.CorvantisException as e:
                    print("no trigger, no frame:", e.message)
            # hardware-style: a rising edge on input line 0 starts each frame
            cam.TriggerMode.SetValue(PyCorv.TriggerMode.Off)
            cam.TriggerSource.SetValue(PyCorv.TriggerSource.Line0)
            cam.TriggerActivation.SetValue(PyCorv.TriggerActivation.RisingEdge)
            cam.TriggerMode.SetValue(PyCorv.TriggerMode.On)
            print("waiting for edges on", cam.TriggerSource.ToString(), "- none wired in the emulator")
            with cam.acquisition():
                try:
                    cam.GetNextImage(100).Release()
                except PyCorv.CorvantisException as e:
                    print("no edge, no frame:", e.message)
            cam.TriggerMode.SetValue(PyCorv.TriggerMode.Off)


if __name__ == "__main__":
    main()

"""Save a camera's settings into a feature bag and restore them later."""
import PyCorv


def main() -> None:
    with PyCorv.System.GetInstance() as system:
        with system.GetCameras()[0] as cam:
            nodemap = cam.GetNodeMap()
            nodemap["ExposureTime"].value = 2500.0
            nodemap["Width"].value = 320
            bag = PyCorv.CFeatureBag()
            # StoreToBag keeps every feature the description marks streamable; PersistFeature
            # adds single features by hand
            print("stored %d streamable feature(s)" % bag.StoreToBag(nodemap))
            for name in ("Width", "ExposureTime"):
                bag.PersistFeature(nodemap[name])
            nodemap["ExposureTime"].value = 9000.0
            nodemap["Width"].value = 640
            errors = PyCorv.gcstring_vector()
            ok = bag.LoadFromBag(nodemap, True, errors)  # verify by reading back; collect errors
            print("restored:", ok, "errors:", list(errors))
            print(nodemap["ExposureTime"], nodemap["Width"])


if __name__ == "__main__":
    main()

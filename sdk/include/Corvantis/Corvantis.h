#ifndef CORVANTIS_CORVANTIS_H
#define CORVANTIS_CORVANTIS_H

// The whole SDK: include this header only.

#include "CorvantisPlatform.h"
#include "Exception.h"
#include "CorvantisDefs.h"
#include "GenICam/GCString.h"
#include "GenApi/GenApi.h"
#include <Corvantis/GeneratedFeatures.h>

#include "BasePtr.h"
#include "SystemPtr.h"
#include "InterfacePtr.h"
#include "CameraPtr.h"
#include "ImagePtr.h"
#include "LoggingEventDataPtr.h"

#include "Interface/ISystem.h"
#include "System.h"
#include "Interface/IInterface.h"
#include "Interface/IInterfaceList.h"
#include "InterfaceList.h"
#include "Interface/ICameraBase.h"
#include "CameraBase.h"
#include "Camera.h"
#include "Interface/ICameraList.h"
#include "CameraList.h"
#include "Interface/IImage.h"
#include "Image.h"
#include "Interface/IImageList.h"
#include "ImageList.h"
#include "Interface/IChunkData.h"
#include "ChunkData.h"
#include "Interface/IImageProcessor.h"
#include "ImageProcessor.h"
#include "Interface/IPointCloud.h"
#include "PointCloud.h"
#include "ImageStatistics.h"
#include "ImageUtility.h"
#include "ImageUtilityCCM.h"
#include "ImageUtilityHeatmap.h"
#include "ImageUtilityPolarization.h"
#include "ImageUtilityStereo.h"
#include "LoggingEventData.h"

#include "EventHandler.h"
#include "DeviceArrivalEventHandler.h"
#include "DeviceRemovalEventHandler.h"
#include "DeviceEventHandler.h"
#include "ImageEventHandler.h"
#include "ImageListEventHandler.h"
#include "InterfaceArrivalEventHandler.h"
#include "InterfaceRemovalEventHandler.h"
#include "InterfaceEventHandler.h"
#include "SystemEventHandler.h"
#include "LoggingEventHandler.h"

#include "Video/CorvVideo.h"
#include "Update/CorvUpdate.h"

#endif

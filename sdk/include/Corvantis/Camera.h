#ifndef CORVANTIS_CAMERA_H
#define CORVANTIS_CAMERA_H

#include "CameraBase.h"

namespace Corvantis
{
    // A camera with its standard features as named members, each a reference to a node
    // object the camera owns. Init binds every member to the node of the same name in the
    // camera's node map and DeInit unbinds it: outside Init..DeInit a member reports access
    // mode NI and every other operation throws CORVANTIS_ERR_GENICAM_LOGICAL, never touching
    // freed memory. The members keep their identity for the camera's whole life.
    class CORV_API Camera : public CameraBase
    {
      public:
        ~Camera() override;
        void Init() override;
        void DeInit() override;

      private:
        Emu::NodeRefs *m_pRefs; // declared first: the members below refer into it

      public:
#define CORV_FEATURE_FLOAT(name) GenApi::IFloat &name;
#define CORV_FEATURE_INTEGER(name) GenApi::IInteger &name;
#define CORV_FEATURE_BOOLEAN(name) GenApi::IBoolean &name;
#define CORV_FEATURE_COMMAND(name) GenApi::ICommand &name;
#define CORV_FEATURE_STRING(name) GenApi::IString &name;
#define CORV_FEATURE_REGISTER(name) GenApi::IRegister &name;
#define CORV_FEATURE_ENUM(name) GenApi::IEnumerationT<name##Enums> &name;
#include <Corvantis/GeneratedFeatures.h>

      private:
        explicit Camera(std::shared_ptr<Emu::CameraCore> core);
        friend class Emu::CameraCore;
    };
} // namespace Corvantis

#endif

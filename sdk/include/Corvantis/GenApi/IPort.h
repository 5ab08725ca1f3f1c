#ifndef CORVANTIS_GENAPI_IPORT_H
#define CORVANTIS_GENAPI_IPORT_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Register access to a device. Read and Write throw Corvantis::Exception on failure.
        class CORV_API IPort
        {
          public:
            virtual ~IPort() = default;
            virtual EAccessMode GetAccessMode() const = 0;
            virtual void Read(void *pBuffer, int64_t Address, int64_t Length) = 0;
            virtual void Write(const void *pBuffer, int64_t Address, int64_t Length) = 0;
        };

        // A port whose implementation can be exchanged.
        class CORV_API IPortConstruct : virtual public IPort
        {
          public:
            virtual ~IPortConstruct() = default;
            virtual void SetPortImpl(IPort *pPort) = 0;
        };

        // A port over the chunk data of one buffer.
        class CORV_API IChunkPort : virtual public IPort
        {
          public:
            virtual ~IChunkPort() = default;
            virtual uint64_t GetChunkID() = 0;
        };

        // Replays recorded register writes into a port.
        class CORV_API IPortReplay
        {
          public:
            virtual ~IPortReplay() = default;
            virtual void Replay(IPort *pPort, bool Invalidate = true) = 0;
        };

        // Records register writes to be replayed later.
        class CORV_API IPortRecorder : virtual public IPortReplay
        {
          public:
            virtual ~IPortRecorder() = default;
            virtual void StartRecording(IPortReplay *pPortRecorder) = 0;
            virtual void StopRecording() = 0;
        };

        // A list of register writes.
        class CORV_API IPortWriteList : virtual public IPortReplay
        {
          public:
            virtual ~IPortWriteList() = default;
            virtual void Write(const void *pBuffer, int64_t Address, int64_t Length) = 0;
            virtual void SetCookie(const int64_t Value) = 0;
            virtual int64_t GetCookie() = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif

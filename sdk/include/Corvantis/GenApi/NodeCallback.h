#ifndef CORVANTIS_GENAPI_NODECALLBACK_H
#define CORVANTIS_GENAPI_NODECALLBACK_H

#include "../Exception.h"
#include "INode.h"

namespace Corvantis
{
    namespace GenApi
    {
        // A callback object a node calls when its value, access mode or range may have
        // changed. The node owns a registered callback and releases it with Destroy().
        class CORV_API CNodeCallback
        {
          public:
            CNodeCallback(INode *pNode, ECallbackType CallbackType) : m_pNode(pNode), m_CallbackType(CallbackType) {}
            virtual ~CNodeCallback() {}
            virtual void operator()(ECallbackType CallbackType) const = 0;
            virtual void Destroy() = 0;
            INode *GetNode() const { return m_pNode; }
            ECallbackType GetCallbackType() const { return m_CallbackType; }

          protected:
            INode *m_pNode;
            ECallbackType m_CallbackType;
        };

        namespace detail
        {
            // Function pointers and std::function may be empty; other callables never are.
            template <class F> auto IsSetCallable(const F &f, int) -> decltype(static_cast<bool>(f))
            {
                return static_cast<bool>(f);
            }
            template <class F> bool IsSetCallable(const F &, long) { return true; }
        } // namespace detail

        // Calls a free function or function object with the node.
        template <class Function> class Function_NodeCallback : public CNodeCallback
        {
          public:
            Function_NodeCallback(INode *pNode, const Function &function, ECallbackType CallbackType)
                : CNodeCallback(pNode, CallbackType), m_pFunction(function)
            {
            }
            void operator()(ECallbackType CallbackType) const override
            {
                if (detail::IsSetCallable(m_pFunction, 0) && CallbackType == m_CallbackType)
                    m_pFunction(m_pNode);
            }
            void Destroy() override { delete this; }

          private:
            const Function m_pFunction;
            Function_NodeCallback &operator=(const Function_NodeCallback &) = delete;
        };

        // Calls a member function of a client object with the node.
        template <class Client, class Member> class Member_NodeCallback : public CNodeCallback
        {
          public:
            Member_NodeCallback(INode *pNode, Client &client, Member member, ECallbackType CallbackType)
                : CNodeCallback(pNode, CallbackType), m_Client(client), m_pMemberFunc(member)
            {
            }
            void operator()(ECallbackType CallbackType) const override
            {
                if (m_pMemberFunc && CallbackType == m_CallbackType)
                    (m_Client.*m_pMemberFunc)(m_pNode);
            }
            void Destroy() override { delete this; }

          private:
            Client &m_Client;
            Member m_pMemberFunc;
            Member_NodeCallback &operator=(const Member_NodeCallback &) = delete;
        };

        template <class Function>
        CallbackHandleType Register(INode *pNode, Function f, ECallbackType CallbackType = cbPostInsideLock)
        {
            if (!pNode)
                CORV_THROW(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, "Cannot register a callback on a null node");
            CNodeCallback *pCallback = new Function_NodeCallback<Function>(pNode, f, CallbackType);
            try
            {
                return pNode->RegisterCallback(pCallback);
            }
            catch (...)
            {
                pCallback->Destroy();
                throw;
            }
        }

        template <class Client, class Member>
        CallbackHandleType Register(INode *pNode, Client &c, Member m, ECallbackType CallbackType = cbPostInsideLock)
        {
            if (!pNode)
                CORV_THROW(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, "Cannot register a callback on a null node");
            CNodeCallback *pCallback = new Member_NodeCallback<Client, Member>(pNode, c, m, CallbackType);
            try
            {
                return pNode->RegisterCallback(pCallback);
            }
            catch (...)
            {
                pCallback->Destroy();
                throw;
            }
        }

        // Removes a registration made on any node; false when the handle is unknown (already
        // removed, or its node map is gone).
        CORV_API bool Deregister(CallbackHandleType hCallback);
    } // namespace GenApi
} // namespace Corvantis

#endif

// NodeCallback and its registration on SDK nodes.
#include "NodeCallback.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <thread>

// Between the node's callback objects and the NodeCallback: notifications in progress are
// counted here, so deregistration can wait for them, and a destroyed NodeCallback is cut
// off (the SDK may still hold a callback object for a moment after deregistration).
struct NodeCallbackLink {
  std::mutex mutex;
  std::condition_variable idle;
  NodeCallback *target;
  std::vector<std::thread::id> inflight;

  explicit NodeCallbackLink(NodeCallback *t) : target(t) {}

  void Call(Corvantis::GenApi::INode *node) {
    NodeCallback *t;
    {
      std::lock_guard<std::mutex> lock(mutex);
      t = target;
      if (!t) return;
      inflight.push_back(std::this_thread::get_id());
    }
    struct Done {
      NodeCallbackLink &l;
      ~Done() {
        {
          std::lock_guard<std::mutex> lock(l.mutex);
          auto it = std::find(l.inflight.begin(), l.inflight.end(), std::this_thread::get_id());
          if (it != l.inflight.end()) l.inflight.erase(it);
        }
        l.idle.notify_all();
      }
    } done{*this};
    t->CallbackFunction(node);
  }

  // Waits for notifications on other threads (one on this thread is the caller's own).
  void WaitIdle(std::unique_lock<std::mutex> &lock) {
    const std::thread::id me = std::this_thread::get_id();
    idle.wait(lock, [&] {
      return std::none_of(inflight.begin(), inflight.end(), [&](std::thread::id t) { return t != me; });
    });
  }
};

NodeCallback::NodeCallback() : m_link(std::make_shared<NodeCallbackLink>(this)) {}

NodeCallback::~NodeCallback() {
  std::vector<int64_t> left;
  {
    std::lock_guard<std::mutex> lock(m_lists);
    left.swap(callbackAddrList);
  }
  for (auto it = left.rbegin(); it != left.rend(); ++it) {
    try {
      Corvantis::GenApi::Deregister(static_cast<Corvantis::GenApi::CallbackHandleType>(*it));
    } catch (...) {
    }
  }
  std::unique_lock<std::mutex> lock(m_link->mutex);
  m_link->target = nullptr;
  m_link->WaitIdle(lock);
}

void RegisterNodeCallback(Corvantis::GenApi::INode *pNode, NodeCallback &f) {
  using namespace Corvantis::GenApi;
  if (!pNode)
    throw Corvantis::Exception(__LINE__, __FILE__, "RegisterNodeCallback", "The node is null",
                               Corvantis::CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT);
  std::lock_guard<std::mutex> lock(f.m_lists);
  std::shared_ptr<NodeCallbackLink> link = f.m_link;
  std::function<void(INode *)> call = [link](INode *node) { link->Call(node); };
  CNodeCallback *cb = new Function_NodeCallback<std::function<void(INode *)>>(pNode, call, cbPostInsideLock);
  CallbackHandleType h;
  try {
    h = pNode->RegisterCallback(cb);
  } catch (...) {
    cb->Destroy();
    throw;
  }
  f.callbackAddrList.push_back(static_cast<int64_t>(h));
}

void DeregisterNodeCallback(NodeCallback &f) {
  int64_t h;
  {
    std::lock_guard<std::mutex> lock(f.m_lists);
    if (f.callbackAddrList.empty())
      throw Corvantis::Exception(__LINE__, __FILE__, "GetCallbackAddr", "Callback function already deregistered.",
                                 Corvantis::CORVANTIS_ERR_NOT_INITIALIZED);
    h = f.callbackAddrList.back();
    f.callbackAddrList.pop_back();
  }
  Corvantis::GenApi::Deregister(static_cast<Corvantis::GenApi::CallbackHandleType>(h));
  // a notification through that registration may still be running on another thread
  std::shared_ptr<NodeCallbackLink> link = f.m_link;
  std::unique_lock<std::mutex> lock(link->mutex);
  link->WaitIdle(lock);
}

// NodeCallback and its registration on SDK nodes.
#include "NodeCallback.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <thread>

// Between the node's callback objects and the NodeCallback: notifications in progress are
// counted here, so deregistration can wait for them, and a deregistered registration or a
// destroyed NodeCallback is cut off (the node still calls the callbacks it collected before
// a deregistration; the Python object may be gone by then).
struct NodeCallbackLink {
  std::mutex mutex;
  std::condition_variable idle;
  NodeCallback *target;
  std::vector<std::thread::id> inflight;

  explicit NodeCallbackLink(NodeCallback *t) : target(t) {}

  void Call(Corvantis::GenApi::INode *node, const bool *live) {
    NodeCallback *t;
    {
      std::lock_guard<std::mutex> lock(mutex);
      t = target;
      if (!t || !*live) return;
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
    m_live.clear();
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
  auto live = std::make_shared<bool>(true);
  std::function<void(INode *)> call = [link, live](INode *node) { link->Call(node, live.get()); };
  CNodeCallback *cb = new Function_NodeCallback<std::function<void(INode *)>>(pNode, call, cbPostInsideLock);
  CallbackHandleType h;
  try {
    h = pNode->RegisterCallback(cb);
  } catch (...) {
    cb->Destroy();
    throw;
  }
  f.callbackAddrList.push_back(static_cast<int64_t>(h));
  f.m_live.push_back(std::move(live));
}

void DeregisterNodeCallback(NodeCallback &f) {
  int64_t h;
  std::shared_ptr<bool> live;
  {
    std::lock_guard<std::mutex> lock(f.m_lists);
    if (f.callbackAddrList.empty())
      throw Corvantis::Exception(__LINE__, __FILE__, "GetCallbackAddr", "Callback function already deregistered.",
                                 Corvantis::CORVANTIS_ERR_NOT_INITIALIZED);
    h = f.callbackAddrList.back();
    f.callbackAddrList.pop_back();
    live = std::move(f.m_live.back());
    f.m_live.pop_back();
  }
  Corvantis::GenApi::Deregister(static_cast<Corvantis::GenApi::CallbackHandleType>(h));
  // Later notifications through that registration are dropped; one may still be running on
  // another thread. Once this returns, the registration no longer reaches the object.
  std::shared_ptr<NodeCallbackLink> link = f.m_link;
  std::unique_lock<std::mutex> lock(link->mutex);
  *live = false;
  link->WaitIdle(lock);
}

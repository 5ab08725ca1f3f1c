// NodeCallback: the module's own node callback class, which Python subclasses. The SDK's
// nodes only take native callback objects; RegisterNodeCallback wraps a call of
// CallbackFunction into one.
#pragma once

#include <Corvantis/Corvantis.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct NodeCallbackLink;

class NodeCallback {
 public:
  NodeCallback();
  // Deregisters what is still registered and waits for notifications running on other
  // threads: the node never calls a destroyed object.
  virtual ~NodeCallback();
  virtual void CallbackFunction(Corvantis::GenApi::INode *node) = 0;

  // SDK callback handles of this object's registrations, oldest first.
  std::vector<int64_t> callbackAddrList;

 private:
  NodeCallback(const NodeCallback &) = delete;
  NodeCallback &operator=(const NodeCallback &) = delete;
  friend void RegisterNodeCallback(Corvantis::GenApi::INode *pNode, NodeCallback &f);
  friend void DeregisterNodeCallback(NodeCallback &f);
  std::mutex m_lists;  // registration and deregistration of one object do not overlap
  std::shared_ptr<NodeCallbackLink> m_link;
  // One flag per registration, in callbackAddrList's order: false once deregistered (read
  // and written under the link's mutex).
  std::vector<std::shared_ptr<bool>> m_live;
};

// Registers f.CallbackFunction on the node (notified after the node changed, on the
// changing thread). Each call adds one registration.
void RegisterNodeCallback(Corvantis::GenApi::INode *pNode, NodeCallback &f);
// Removes the most recent registration of f, whatever node it was made on.
void DeregisterNodeCallback(NodeCallback &f);

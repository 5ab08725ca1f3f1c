// ChannelStatistics: the module's own record of one channel's statistics.
#pragma once

#include "threads.h"

// The histogram is a numpy array owned by the record (a new reference); the destructor
// may run with the interpreter lock released (the delete wrapper releases it), so it
// takes the lock to let the array go.
struct ChannelStatistics {
  int channel = 0;
  unsigned int range_min = 0;
  unsigned int range_max = 0;
  unsigned int pixel_value_min = 0;
  unsigned int pixel_value_max = 0;
  unsigned int num_pixel_values = 0;
  float pixel_value_mean = 0.0f;
  PyObject *histogram = nullptr;

  ChannelStatistics() = default;
  ChannelStatistics(const ChannelStatistics &) = delete;
  ChannelStatistics &operator=(const ChannelStatistics &) = delete;
  ~ChannelStatistics() {
    if (histogram) {
      SWIG_Python_Thread_Block block;
      Py_DECREF(histogram);
    }
  }
};

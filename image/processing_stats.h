// ChannelStatistics: the module's own record of one channel's statistics.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// The histogram is a numpy array owned by the record (a new reference). The record is
// only ever destroyed with the interpreter lock held (its delete wrapper keeps the lock;
// taking it from the destructor could hang during interpreter shutdown).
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
    Py_XDECREF(histogram);
  }
};

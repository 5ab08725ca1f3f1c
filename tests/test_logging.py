"""Logging events: the system's level, handlers receiving the SDK's log records at or
above the level, the record fields, and handlers that fail or are dropped."""
import gc
import re
import threading
import weakref

import pytest

import _PyCorv
import PyCorv
from event_helpers import E, LogRecorder, logging_to, opened_camera

L = PyCorv


@pytest.mark.parametrize("level", [L.CORVANTIS_LOG_LEVEL_DEBUG, L.CORVANTIS_LOG_LEVEL_OFF, 42, 800])
def test_level_round_trip(level):
    system = PyCorv.System.GetInstance()
    old = system.GetLoggingEventPriorityLevel()
    try:
        for set_, get in ((system.SetLoggingEventPriorityLevel, system.GetLoggingEventPriorityLevel),
                          (lambda v: _PyCorv.ISystem_SetLoggingEventPriorityLevel(system.get(), v),
                           lambda: _PyCorv.ISystem_GetLoggingEventPriorityLevel(system.get()))):
            set_(level)
            assert get() == level
    finally:
        system.SetLoggingEventPriorityLevel(old)


def test_argument_errors():
    system = PyCorv.System.GetInstance()
    with pytest.raises(TypeError, match="^in method 'ISystem_SetLoggingEventPriorityLevel', argument 2 of type "
                                        "'Corvantis::CorvantisLogLevel'$"):
        _PyCorv.ISystem_SetLoggingEventPriorityLevel(system.get(), "x")
    for fn in ("ISystem_RegisterLoggingEventHandler", "_SWIG_SysPtr_UnregisterLoggingEventHandler"):
        with pytest.raises(ValueError, match=f"^invalid null reference in method '{fn}', argument 2 of type "
                                             "'Corvantis::LoggingEventHandler &'$"):
            getattr(_PyCorv, fn)(system if fn.startswith("_") else system.get(), None)
    with pytest.raises(TypeError):
        _PyCorv.ISystem_UnregisterAllLoggingEventHandlers(system.get(), None)


@pytest.mark.parametrize("level, wanted, unwanted", [
    (L.CORVANTIS_LOG_LEVEL_INFO, {"INFO", "ERROR"}, set()),
    (L.CORVANTIS_LOG_LEVEL_WARN, {"ERROR"}, {"INFO"}),
    (L.CORVANTIS_LOG_LEVEL_OFF, set(), {"INFO", "ERROR"}),
])
def test_records_at_or_above_the_level(level, wanted, unwanted):
    h = LogRecorder()
    with logging_to(h, level), opened_camera() as cam:
        cam.BeginAcquisition()
        with pytest.raises(E):
            cam.BeginAcquisition()  # already acquiring: an error record
        cam.EndAcquisition()
    names = {e.GetPriorityName() for e in h.rec.items}
    assert wanted <= names and not (unwanted & names)
    for e in h.rec.items:
        assert e.GetPriority() <= level


def test_record_fields_and_stored_records():
    h = LogRecorder()
    with logging_to(h, L.CORVANTIS_LOG_LEVEL_DEBUG), opened_camera() as cam:
        device = cam.GetDeviceID()
        cam.BeginAcquisition()
        cam.EndAcquisition()
    gc.collect()
    records = list(h.rec.items)  # handles kept past OnLogEvent stay readable
    started = [e for e in records if e.GetLogMessage().endswith("acquisition started")]
    assert started, [e.GetLogMessage() for e in records]
    e = started[0]
    assert device in e.GetLogMessage()
    assert e.GetCategoryName() == "Corvantis.Camera"
    assert e.GetPriority() == L.CORVANTIS_LOG_LEVEL_INFO and e.GetPriorityName() == "INFO"
    assert e.GetNDC() is None  # no context on a Python thread: a null text reads as None
    assert e.GetThreadName().startswith("Thread ")
    assert re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6}", e.GetTimestamp())
    # the record through both functions: the handle's and the record's
    assert _PyCorv._SWIG_LogPtr_GetLogMessage(e) == _PyCorv.LoggingEventData_GetLogMessage(e.get())
    with pytest.raises(TypeError, match="^in method 'LoggingEventData_GetLogMessage', argument 1 of type "
                                        "'Corvantis::LoggingEventData \\*'$"):
        _PyCorv.LoggingEventData_GetLogMessage(PyCorv.PNGOption())


def test_unregister_all_and_unknown_handler():
    a, b = LogRecorder(), LogRecorder()
    system = PyCorv.System.GetInstance()
    with logging_to(a, L.CORVANTIS_LOG_LEVEL_INFO):
        system.RegisterLoggingEventHandler(b)
        with pytest.raises(E):
            system.RegisterLoggingEventHandler(b)  # twice
        system.UnregisterAllLoggingEventHandlers()
        with opened_camera():
            pass
        with pytest.raises(E):
            system.UnregisterLoggingEventHandler(b)
    assert not a.rec.items and not b.rec.items


def test_failing_handler_does_not_fail_the_operation():
    class Failing(PyCorv.LoggingEventHandler):
        calls = 0

        def OnLogEvent(self, event):
            Failing.calls += 1
            raise ValueError("log handler")

    h, good = Failing(), LogRecorder()
    with logging_to(h, L.CORVANTIS_LOG_LEVEL_INFO) as system:
        system.RegisterLoggingEventHandler(good)
        try:
            with opened_camera() as cam:
                cam.BeginAcquisition()
                cam.EndAcquisition()
        finally:
            system.UnregisterLoggingEventHandler(good)
    assert Failing.calls >= 3 and len(good.rec.items) >= 3


def test_registered_handler_stays_alive_until_unregistered():
    system = PyCorv.System.GetInstance()
    rec = LogRecorder().rec
    h = LogRecorder()
    h.rec = rec
    ref = weakref.ref(h)
    with logging_to(h, L.CORVANTIS_LOG_LEVEL_INFO):
        del h
        gc.collect()
        assert ref() is not None  # the registration holds it
        with pytest.raises(RuntimeError, match="still registered"):
            _PyCorv.delete_LoggingEventHandler(ref())
        with opened_camera():
            pass
        assert rec.items
        system.UnregisterLoggingEventHandler(ref())
    gc.collect()
    assert ref() is None


def test_handler_may_call_the_sdk_from_inside():
    """The SDK call a handler makes logs again: the nested record arrives on the same thread
    before the outer call returns."""

    class Nested(LogRecorder):
        cam = None

        def OnLogEvent(self, event):
            super().OnLogEvent(event)
            if self.cam is not None and event.GetLogMessage().endswith("acquisition started"):
                with pytest.raises(E):
                    self.cam.BeginAcquisition()  # already acquiring: fails and logs an error

    h = Nested()
    with logging_to(h, L.CORVANTIS_LOG_LEVEL_INFO), opened_camera() as cam:
        h.cam = cam
        cam.BeginAcquisition()
        h.cam = None
        cam.EndAcquisition()
    msgs = h.messages()
    i = next(i for i, m in enumerate(msgs) if m.endswith("acquisition started"))
    assert "BeginAcquisition of" in msgs[i + 1] and "failed" in msgs[i + 1]
    assert h.rec.threads == {threading.get_ident()}

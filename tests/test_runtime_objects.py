"""Wrapped-pointer objects, proxy registration and ownership of native objects."""

import os
import subprocess
import sys
import textwrap

import pytest

m = pytest.importorskip("_PyCorv")

MJPG_TYPE = "Corvantis::Video::MJPGOption *"


def run_python(code, extra_path=()):
    """Runs code in a fresh interpreter that finds _PyCorv the way this one does."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([*extra_path, *(p for p in sys.path if p)])
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], env=env,
                          capture_output=True, text=True, timeout=120)


@pytest.fixture
def proxy_class():
    """Registers a minimal proxy class for a record. Afterwards the companion package's
    class (or, without it, a plain class deleting through delete_<record>) is registered
    again, so that later tests never call into this test's destroy function."""
    registered = []

    def make(record, destroy="builtin", **attrs):
        ns = dict(attrs)
        if destroy == "builtin":
            ns["__swig_destroy__"] = getattr(m, "delete_" + record)
        elif destroy is not None:
            ns["__swig_destroy__"] = destroy
        cls = type(record, (object,), ns)
        getattr(m, record + "_swigregister")(cls)
        registered.append(record)
        return cls

    yield make
    pkg = sys.modules.get("PyCorv")
    for record in registered:
        cls = getattr(pkg, record, None) if pkg else None
        if not isinstance(cls, type):
            delete = getattr(m, "delete_" + record, None)
            cls = type(record, (object,), {"__swig_destroy__": delete} if delete else {})
        getattr(m, record + "_swigregister")(cls)


# ------------------------------------------------------------------ the pointer object

def test_repr_names_type_and_object_address():
    p = m.new_MJPGOption()
    assert repr(p) == "<Swig Object of type '%s' at %s>" % (MJPG_TYPE, hex(id(p)))
    assert p.__repr__() == repr(p)
    assert type(p).__name__ == "SwigPyObject"
    assert type(p).__doc__ == "Swig object carries a C/C++ instance pointer"


def test_repr_continues_along_the_chain():
    a, b = m.new_MJPGOption(), m.new_PNGOption()
    alone = repr(a)
    a.append(b)
    assert repr(a) == alone + repr(b)


def test_equality_by_native_address():
    p, q = m.new_MJPGOption(), m.new_MJPGOption()
    r1, r2 = m.MJPGOption_reserved_get(p), m.MJPGOption_reserved_get(p)
    assert r1 is not r2
    assert r1 == r2 and not (r1 != r2)
    assert p != q and not (p == q)
    # reserved follows four 32-bit fields: int() is the native address
    assert int(r1) - int(p) == 16
    assert int(p) > 0


@pytest.mark.parametrize("other", [0, None, "x", object()])
def test_equality_with_other_objects_is_false(other):
    p = m.new_MJPGOption()
    assert (p == other) is False
    assert (p != other) is True


@pytest.mark.parametrize("op", ["<", "<=", ">", ">="])
def test_ordering_is_refused(op):
    p, q = m.new_MJPGOption(), m.new_MJPGOption()
    with pytest.raises(TypeError):
        eval("p %s q" % op)


def test_unhashable():
    with pytest.raises(TypeError):
        hash(m.new_MJPGOption())


def test_cannot_be_created_or_subclassed_from_python():
    t = type(m.new_MJPGOption())
    with pytest.raises(TypeError):
        t()
    with pytest.raises(TypeError):
        type("Sub", (t,), {})


def test_ownership_flag_methods():
    p = m.new_MJPGOption()
    assert p.own() is True
    assert p.disown() is None and p.own() is False
    assert p.acquire() is None and p.own() is True
    assert p.own(0) is True and p.own() is False
    assert p.own([1]) is False and p.own() is True
    with pytest.raises(TypeError):
        p.own(1, 2)
    p.disown()


def test_append_and_next():
    a, b = m.new_MJPGOption(), m.new_PNGOption()
    assert a.next() is None
    assert a.append(b) is None
    assert a.next() is b
    with pytest.raises(TypeError, match="^Attempt to append a non SwigPyObject$"):
        a.append(object())


def test_append_refuses_a_cycle():
    a, b = m.new_MJPGOption(), m.new_PNGOption()
    a.append(b)
    for head, tail in [(b, a), (a, a)]:
        with pytest.raises(ValueError):
            head.append(tail)
    assert b.next() is None
    repr(a)  # still terminates


# ------------------------------------------------------------------ argument conversion

def test_conversion_walks_the_chain():
    png, mjpg = m.new_PNGOption(), m.new_MJPGOption()
    m.MJPGOption_quality_set(mjpg, 42)
    png.append(mjpg)
    assert m.MJPGOption_quality_get(png) == 42


def test_unrelated_wrapped_type_is_refused():
    with pytest.raises(TypeError, match="in method 'MJPGOption_quality_get', argument 1 of type 'Corvantis::Video::MJPGOption \\*'"):
        m.MJPGOption_quality_get(m.new_PNGOption())


@pytest.mark.parametrize("obj", [5, "x", object(), type("T", (), {"this": 3})()])
def test_objects_without_pointer_are_refused(obj):
    with pytest.raises(TypeError):
        m.MJPGOption_quality_get(obj)


def test_this_attribute_cycles_and_temporaries_are_refused():
    class Loop:
        pass

    a, b = Loop(), Loop()
    a.this, b.this = b, a

    class Fresh:
        this = property(lambda self: m.new_MJPGOption())

    for obj in (a, Fresh()):
        with pytest.raises(TypeError):
            m.MJPGOption_quality_get(obj)


def test_none_self_of_member_setter_is_a_no_op():
    assert m.MJPGOption_quality_set(None, 3) is None


# ------------------------------------------------------------------ registration and proxies

def test_results_become_proxies_after_registration(proxy_class):
    box = m.new_InferenceBoundingBox()
    Rect = proxy_class("InferenceBoxRect", __init__=lambda self: pytest.fail("__init__ ran"))
    Rect.__init__  # a lookup gives the class a valid version tag
    assert Rect.__flags__ & 0x80000
    r = m.InferenceBoundingBox_rect_get(box)
    assert not (Rect.__flags__ & 0x80000)  # attribute caches of the class invalidated
    assert type(r) is Rect
    assert type(r.this).__name__ == "SwigPyObject"
    assert r.this.own() is False
    m.InferenceBoxRect_topLeftXCoord_set(r, -7)
    assert m.InferenceBoxRect_topLeftXCoord_get(m.InferenceBoundingBox_rect_get(box)) == -7
    m.delete_InferenceBoundingBox(box)


def test_results_are_bare_before_registration():
    out = run_python("""
        import _PyCorv as m
        box = m.new_InferenceBoundingBox()
        print(type(m.InferenceBoundingBox_rect_get(box)).__name__)
        class Rect: pass
        m.InferenceBoxRect_swigregister(Rect)
        print(type(m.InferenceBoundingBox_rect_get(box)).__name__)
        r = m.new_InferenceBoxRect()
        print(type(r).__name__)  # constructors never make proxies
        m.delete_InferenceBoxRect(r)
        m.delete_InferenceBoundingBox(box)
    """)
    assert out.returncode == 0, out.stderr
    assert out.stdout.split() == ["SwigPyObject", "Rect", "SwigPyObject"]


@pytest.mark.parametrize("arg", [5, None, object()])
def test_swigregister_needs_a_class(arg):
    with pytest.raises(TypeError):
        m.MJPGOption_swigregister(arg)


def test_swiginit_attaches_and_appends():
    class Holder:
        pass

    h = Holder()
    first, second = m.new_MJPGOption(), m.new_MJPGOption()
    assert m.MJPGOption_swiginit(h, first) is None
    assert h.this is first
    m.MJPGOption_swiginit(h, second)
    assert h.this is first and first.next() is second
    with pytest.raises(TypeError, match="^swiginit expected 2 arguments, got 1$"):
        m.MJPGOption_swiginit(h)
    with pytest.raises(TypeError, match="^Attempt to append a non SwigPyObject$"):
        m.MJPGOption_swiginit(h, 5)
    with pytest.raises(AttributeError):
        m.MJPGOption_swiginit(5, m.new_MJPGOption())


def test_instance_method_wraps_the_function(proxy_class):
    f = m.MJPGOption_quality_get
    im = m.SWIG_PyInstanceMethod_New(f)
    assert type(im).__name__ == "instancemethod"
    assert im.__func__ is f
    Opt = proxy_class("MJPGOption", quality=im)
    o = Opt()
    o.this = m.new_MJPGOption()
    m.MJPGOption_quality_set(o, 9)
    assert o.quality() == 9


def test_runtime_data_capsule_is_published():
    capsule = sys.modules["swig_runtime_data4"].type_pointer_capsule
    assert type(capsule).__name__ == "PyCapsule"
    assert '"swig_runtime_data4.type_pointer_capsule"' in repr(capsule)


# ------------------------------------------------------------------ ownership at death

def test_owned_death_calls_python_destroy_with_a_borrowed_pointer(proxy_class, capfd):
    calls = []

    def destroy(ptr):
        calls.append((int(ptr), ptr.own(), repr(ptr).split(" at ")[0]))
        m.delete_MJPGOption(ptr)

    Opt = proxy_class("MJPGOption", destroy=destroy)
    o = Opt()
    o.this = m.new_MJPGOption()
    address = int(o.this)
    del o
    assert calls == [(address, False, "<Swig Object of type '%s'" % MJPG_TYPE)]
    assert capfd.readouterr().out == ""


@pytest.mark.parametrize("disown", [lambda p: p.own(False), lambda p: p.disown(), m.delete_MJPGOption])
def test_disowned_death_deletes_nothing(proxy_class, capfd, disown):
    calls = []
    Opt = proxy_class("MJPGOption", destroy=lambda ptr: calls.append(ptr))
    o = Opt()
    o.this = m.new_MJPGOption()
    disown(o.this)
    assert o.this.own() is False
    del o
    assert calls == []
    assert capfd.readouterr().out == ""


def test_builtin_destroy_runs_silently(proxy_class, capfd):
    Opt = proxy_class("MJPGOption")
    o = Opt()
    o.this = m.new_MJPGOption()
    del o
    assert capfd.readouterr().out == ""


def test_failing_destroy_is_reported_as_unraisable(proxy_class, monkeypatch):
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", seen.append)

    def destroy(ptr):
        m.delete_MJPGOption(ptr)
        raise ValueError("boom")

    Opt = proxy_class("MJPGOption", destroy=destroy)
    o = Opt()
    o.this = m.new_MJPGOption()
    del o
    assert len(seen) == 1
    assert isinstance(seen[0].exc_value, ValueError)
    assert seen[0].object is destroy


def test_destroy_that_keeps_the_object_does_not_free_it(proxy_class):
    kept = []
    Opt = proxy_class("MJPGOption", destroy=kept.append)  # a one-argument builtin
    o = Opt()
    o.this = m.new_MJPGOption()
    m.MJPGOption_quality_set(o.this, 11)
    del o
    assert len(kept) == 1
    assert m.MJPGOption_quality_get(kept[0]) == 11
    m.delete_MJPGOption(kept[0])
    kept.clear()


LEAK = "swig/python detected a memory leak of type 'Corvantis::GenApi::Version_t *', no destructor found.\n"


def test_owned_object_of_unregistered_type_reports_a_leak():
    out = run_python("""
        import _PyCorv as m
        v = m.new_Version_t()
        del v
        print("after")
    """)
    assert out.returncode == 0, out.stderr
    assert out.stdout == LEAK + "after\n"


def test_owned_object_of_class_without_destroy_reports_a_leak(proxy_class, capfd):
    proxy_class("Version_t", destroy=None)
    v = m.new_Version_t()
    del v
    assert capfd.readouterr().out == LEAK

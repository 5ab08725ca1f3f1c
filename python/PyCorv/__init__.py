"""PyCorv: Python access to the Corvantis machine-vision camera SDK.

The extension module ``_PyCorv`` holds the flat functions, the constants and ``cvar``;
this package adds one proxy class per wrapped SDK class (generated) and the
Pythonic helpers built on them.
"""
import _PyCorv

from _PyCorv import CorvantisException, cvar  # noqa: F401

# Module constants (error codes, enumeration entries, versions) as plain attributes.
globals().update({k: v for k, v in _PyCorv.__dict__.items()
                  if not k.startswith("__") and isinstance(v, (int, str))})

from ._generated import *  # noqa: E402,F401,F403  proxy classes, registered at import
from . import _generated as _gen  # noqa: E402
from . import _pythonic  # noqa: E402

_pythonic.install()
principal = _pythonic.principal


def __getattr__(name):
    # the IntEnum classes (PixelFormat, ...) are built on first use: cheap import
    if name in _gen._ENUM_SPECS:
        cls = globals()[name] = _gen._enum(name)
        return cls
    raise AttributeError("module 'PyCorv' has no attribute %r" % name)


def __dir__():
    return sorted(set(globals()) | set(_gen._ENUM_SPECS))

__version__ = "%d.%d.%d.%d" % (_PyCorv.QORL_CORVANTIS_VERSION_MAJOR, _PyCorv.QORL_CORVANTIS_VERSION_MINOR,
                               _PyCorv.QORL_CORVANTIS_VERSION_TYPE, _PyCorv.QORL_CORVANTIS_VERSION_BUILD)

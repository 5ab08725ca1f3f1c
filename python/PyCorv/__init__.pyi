# Type information of the package: the generated stubs plus the helpers.
from typing import Any

from ._generated import *
from ._generated import CorvantisException as CorvantisException, cvar as cvar

__version__: str

def principal(node: INode | None) -> Any: ...

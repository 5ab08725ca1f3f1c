"""python -m PyCorv: the pycorv command-line tool."""
from .cli import main

raise SystemExit(main())

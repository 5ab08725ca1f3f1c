"""Plain records of the system: the library version and action-command results."""
from model import Class, Member

CLASSES = [
    Class("Corvantis::LibraryVersion", "LibraryVersion", ctors=[[]], members=[
        Member("major", "unsigned int"),
        Member("minor", "unsigned int"),
        Member("type", "unsigned int"),
        Member("build", "unsigned int"),
    ]),
    Class("Corvantis::ActionCommandResult", "ActionCommandResult", ctors=[[]], members=[
        Member("DeviceAddress", "unsigned int"),
        Member("Status", "Corvantis::ActionCommandStatus"),
    ]),
]

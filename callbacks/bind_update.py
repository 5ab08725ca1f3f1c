"""Firmware update: the update library's plain functions. The progress and message
callbacks are raw native function addresses (for example from ctypes.CFUNCTYPE); the
module keeps no reference to whatever provides them. The command-line and vector forms
are converted by hand (update.cpp)."""
from model import Function, Param

SOURCES = ["update.cpp"]

TYPES = ["std::vector< std::string > *"]
RAW_TYPES = {
    "_p_f_p_q_const__char_unsigned_int_int_int__int":
        "int (*)(char const *,unsigned int,int,int)|CorvUpdate::UpdatorProgressCallback",
    "_p_f_p_q_const__char__int": "int (*)(char const *)|CorvUpdate::UpdatorMessageCallback",
}

ARGS_DOC = ("The arguments: -s SERIAL (or --serial) names the camera by serial number, "
            "-f FILE (or --file) the firmware file, -h (or --help) sends the usage text to "
            "the message function.")
RESULT_DOC = ("0 on success, otherwise an SDK error code (CORVANTIS_ERR_...) whose text "
              "GetErrorMessage returns.")
CALLBACK_DOC = ("The address is a native function the caller keeps alive while updates "
                "run; it is called on the updating thread without the interpreter lock. "
                "0 removes the installed function; an address outside executable memory "
                "is refused with ValueError.")

FUNCTIONS = [
    Function("CorvUpdate::UpdateFirmwareConsole",
             [Param("args", "char **", doc_type="list of str",
                    doc="Program name, then the arguments, as a list or tuple of str.")],
             result="int", custom="_wrap_UpdateFirmwareConsole", flags=8,
             prototype="CorvUpdate::UpdateFirmwareConsole(int argc, char **argv)",
             doc="Updates a camera's firmware from a program's command-line arguments. " + ARGS_DOC,
             result_doc=RESULT_DOC),
    Function("CorvUpdate::UpdateFirmwareGUI",
             [Param("args", "std::string", doc="One command line; blanks separate the "
                                                "arguments, quotes keep blanks in one.")],
             result="int",
             doc="Updates a camera's firmware from one command line. " + ARGS_DOC,
             result_doc=RESULT_DOC),
    Function("CorvUpdate::UpdateFirmware",
             [Param("args", "std::vector< std::string >", doc="The arguments, one per element.")],
             result="int", custom="_wrap_UpdateFirmware", flags=8,
             doc="Updates a camera's firmware from a list of arguments. " + ARGS_DOC,
             result_doc=RESULT_DOC),
    Function("CorvUpdate::SetProgressCallback",
             [Param("progressCallbackFunction", "CorvUpdate::UpdatorProgressCallback",
                    doc_type="int",
                    doc="Address of int f(char const *step, unsigned int percent, int current, "
                        "int total); a non-zero return stops the update.")],
             pyname="CorvUpdate_SetProgCallback", custom="_wrap_CorvUpdate_SetProgCallback", flags=8,
             doc="Installs the function that receives the update's progress. " + CALLBACK_DOC),
    Function("CorvUpdate::SetMessageCallback",
             [Param("messageCallbackFunction", "CorvUpdate::UpdatorMessageCallback",
                    doc_type="int",
                    doc="Address of int f(char const *text); a non-zero return stops the update.")],
             pyname="CorvUpdate_SetMsgCallback", custom="_wrap_CorvUpdate_SetMsgCallback", flags=8,
             doc="Installs the function that receives the update's messages. " + CALLBACK_DOC),
    Function("CorvUpdate::GetErrorMessage", result="char const *",
             doc="Text of the failure of this thread's last update.",
             result_doc="The text, or None when the last update succeeded or none ran."),
]

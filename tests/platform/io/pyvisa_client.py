"""Talks to the VXI-11 instrument simulator through pyvisa-py; exit 77 when pyvisa is missing.

Arguments: the simulator's port mapper port, the I/O time-out in milliseconds."""
import sys

try:
    import pyvisa
    import pyvisa_py.protocols.rpc as rpc
except Exception as error:  # pylint: disable=broad-except
    print("pyvisa-py is not installed: %s" % error)
    sys.exit(77)

# The simulator's port mapper does not sit on the standard port.
rpc.PMAP_PORT = int(sys.argv[1])

rm = pyvisa.ResourceManager("@py")
inst = rm.open_resource("TCPIP::127.0.0.1::inst0::INSTR")
# Replies end the waits at once; the time-out, the tests' hang bound in milliseconds, only
# ends a hang.
inst.timeout = int(sys.argv[2])
inst.read_termination = "\n"
inst.write_termination = "\n"
print("IDN " + inst.query("*IDN?"))
inst.write("VOLT 1.5")
print("STB %d" % inst.read_stb())
inst.assert_trigger()
inst.clear()
inst.close()
rm.close()

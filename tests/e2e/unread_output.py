#!/usr/bin/env python3
"""Runs a command with its standard output on a terminal or a socket that nobody reads, until
told to read.

Usage: unread_output.py terminal|socket READ_FILE COMMAND [ARGUMENT]...

The command runs in this process's place (its process id is this one's). A reader process of
its own holds the other end, unread, and writes its process id to READ_FILE.pid; on SIGUSR1 it
reads everything, as it comes, into READ_FILE, until the command and everything it started have
closed the output. If the command ends first (the reader's parent), the reader reads as well.
The terminal is set up as terminals are, so a line feed comes out as a carriage return and a
line feed: the reader leaves the carriage returns out.
"""
import ctypes
import os
import pty
import signal
import socket
import sys

PR_SET_PDEATHSIG = 1


def main():
    kind, read_file, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    if kind == "terminal":
        ours, theirs = pty.openpty()
    elif kind == "socket":
        ours_socket, theirs_socket = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
        # The kernel's smallest buffer on the writer's side: it fills after a few reports.
        theirs_socket.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4096)
        ours, theirs = ours_socket.detach(), theirs_socket.detach()
    else:
        sys.exit(f"unread_output.py: unknown kind {kind}")

    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
    command_pid = os.getpid()
    if os.fork() == 0:
        os.close(theirs)
        # The command's end is a signal to read as well.
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGUSR1)
        if os.getppid() != command_pid:
            os.kill(os.getpid(), signal.SIGUSR1)
        with open(read_file + ".pid.part", "w") as pid_file:
            pid_file.write(f"{os.getpid()}\n")
        os.rename(read_file + ".pid.part", read_file + ".pid")
        signal.sigwait({signal.SIGUSR1})
        with open(read_file, "wb", buffering=0) as out:
            while True:
                try:
                    data = os.read(ours, 65536)
                except OSError:  # a terminal whose other side has closed
                    break
                if not data:
                    break
                out.write(data.replace(b"\r", b"") if kind == "terminal" else data)
        os._exit(0)

    os.close(ours)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGUSR1})
    os.dup2(theirs, 1)
    os.close(theirs)
    os.execvp(command[0], command)


main()

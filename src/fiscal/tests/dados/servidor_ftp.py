#!/usr/bin/env python3
"""FTP server of the upload tests: one user with write rights on a folder, on a free port of
127.0.0.1. Prints "PORTA <n>" once it listens, then serves until it is ended. Every command
received is appended to the log file, one line each (the password too: it is a test's).

    servidor_ftp.py <folder> <user> <password> <log> [--sem-mode] [--limite <bytes/s>]

--sem-mode  the server does not know MODE (answers 500, as to any unknown command)
--limite    stores are read at most that many bytes per second
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    pasta, usuario, senha, log = sys.argv[1:5]
    opcoes = sys.argv[5:]
    autorizador = DummyAuthorizer()
    autorizador.add_user(usuario, senha, pasta, perm="elradfmwMT")

    class Tratador(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            with open(log, "a", encoding="utf-8") as f:
                f.write(line + "\n")
            return super().pre_process_command(line, cmd, arg)

    Tratador.authorizer = autorizador
    Tratador.permit_foreign_addresses = False
    if "--sem-mode" in opcoes:
        Tratador.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != "MODE"}
    if "--limite" in opcoes:
        dtp = ThrottledDTPHandler
        dtp.read_limit = int(opcoes[opcoes.index("--limite") + 1])
        Tratador.dtp_handler = dtp
    servidor = FTPServer(("127.0.0.1", 0), Tratador)
    print("PORTA", servidor.address[1], flush=True)
    servidor.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()

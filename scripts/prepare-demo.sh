#!/usr/bin/env bash
# Prepares the embedded demo installation in the program folder given as the argument (build/bin):
# creates the demo database when it is missing, and points Conexao.xml at it when the folder has no
# connection yet. Runs on every start; does nothing once both are there, and never touches a
# Conexao.xml that already holds a connection.
set -euo pipefail
bin="$(cd "${1:?Uso: prepare-demo.sh PASTA_DO_PROGRAMA}" && pwd)"
tool="$bin/valtrix-db"
banco="valtrix-demo.db"
conexao="$bin/Conexao.xml"

if [ ! -x "$tool" ]; then
    echo "prepare-demo.sh: $tool não existe; compile o projeto primeiro." >&2
    exit 1
fi

if [ ! -f "$bin/$banco" ]; then
    "$tool" create "$bin/$banco" --demo
fi

# A file without any ROW is the empty list the program writes on a first start without settings.
if [ ! -f "$conexao" ] || ! grep -q "<ROW " "$conexao"; then
    "$tool" conexao "$bin/$banco" --arquivo "$conexao"
fi

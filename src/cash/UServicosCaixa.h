#pragma once
// What the cash units ask of parts of the program that live elsewhere: the report catalogue, the
// receipt printer and the supervisor authorisation window. Each is installed by its owner; while
// one is missing the cash screens do not offer what depends on it.

#include "framework/PLista.h"

#include <QString>

#include <functional>

struct TServicosCaixa
{
    // Runs a report of the catalogue by name with its parameters.
    std::function<void(const QString &nomeRelatorio, const TLista &parametros)> ExecutarRelatorio;
    // Takes the receipt, as its lines of text, in place of the workstation's receipt printer (which
    // prints when none is installed).
    std::function<void(const QString &texto)> ImprimirTextoComprovante;
    // A supervisor's authorisation for a functionality: false when refused or cancelled; the
    // justification (in and out) and the authorising operator's key.
    std::function<bool(int idFuncionalidade, const QString &mensagem, QString &justificativa,
                       int &idUsuarioAutorizacao)>
        Autorizar;

    static TServicosCaixa &atual();
    // Back to none of them (tests).
    static void restaurar();
};

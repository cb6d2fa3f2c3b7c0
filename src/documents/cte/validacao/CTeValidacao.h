#pragma once

// The validation of a written CT-e against the schemas of the component's configured folder:
// the modal part on its own against the modal schema named after its group, then the document
// against the schema of its kind's reception service. The document list validates each item
// through ValidarCTe; the component answers ObterSchemaModal, ObterArquivoSchemaModal and
// ObterArquivoSchema through the functions below.

#include "documents/core/FisDFeException.h"
#include "documents/cte/fiscteConversaoCTe.h"

#include <QString>

class TFisDFe;

ORV_DECLARE_EXCEPTION(EFisCTeException, EFisDFeException)

namespace fiscte {

class TCTe;

// The modal schema of the group inside the text's infModal: the first of "<rodo>", "<rodoOS>",
// "<aereo>", "<aquav>", "<duto>", "<ferrov>", "<multimodal>" found there; schErro when the text
// has no infModal or none of them.
TSchemaCTe ObterSchemaModal(const QString &xml);

// A schema file of the folder: the folder with a trailing delimiter + the schema's name + "_v" +
// the version "0.00" + ".xsd"; empty when the version is zero.
QString ArquivoSchemaCTe(const QString &pastaSchemas, TSchemaCTe schema, double versao);

// The modal schema file: the folder with a trailing delimiter + the name of ObterSchemaModal +
// "_v" + the version "0.00" + ".xsd"; empty when the version is zero.
QString ObterArquivoSchemaModal(const QString &pastaSchemas, const QString &xml, double versao);

// The schema file of a service for a layout version, found by the component's locator in its
// schema folder (names compared without regard to case, the nearest version at or below the
// one asked); empty when the service has no schema or the folder has no such file.
QString ObterArquivoSchemaCTe(TFisDFe &componente, TServicoWebCTe servico, double versao);

// The modal part of a written document as a document of its own: the modal group's content
// rebuilt in the CT-e namespace (any CT-e namespace declaration inside infModal dropped, case
// ignored), after the declaration "<?xml version="1.0" encoding="UTF-8" ?>". Empty when the text
// has no infModal or no known modal group in it.
QString ExtrairModalCTe(const QString &xml);

// The kind a document is validated as: by ide mod (57, 64, 67; any other number a CT-e), a
// simplified CT-e whenever tpCTe is "5" or "6".
TModeloCTe ModeloValidacaoCTe(const TCTe &cte);

// Whether the modal part is validated on its own: a normal, substitute or simplified document
// of model 57, or a road CT-e OS that does not carry valuables.
bool ValidaModalSeparado(const TCTe &cte);

// Both forms of the message of a failed validation.
struct TMensagensValidacaoCTe
{
    QString Mensagem;         // heading + nCT + line break + the writer's alerts
    QString MensagemCompleta; // the same + line break + the validator's message
};

// Validates `texto` (the signed text, or the generated one when the document is not signed) of
// the document `cte` with the component's schema folder, locator and validator. On failure
// fills `mensagens` and raises EFisCTeException with the complete form when the configuration's
// ExibirErroSchema is on, else with the short form; on success clears `mensagens`. A missing
// modal group or root element is a failure of its own step, never a success.
void ValidarCTe(TFisDFe &componente, const TCTe &cte, const QString &texto, const QString &alertas,
                TMensagensValidacaoCTe &mensagens);

} // namespace fiscte

// TFormNF: the other documents of an entry (freight bills and expense invoices) typed on the
// page "Despesas": validation, adding or replacing a row, the question about a document typed
// again, and whether the entry carries a freight bill.
#include "receiving/FormNF.h"

#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "receiving/ConferenciasEntrada.h"
#include "receiving/PaineisEntrada.h"

entrada::TEditoresOutroDocumento TFormNF::EditoresOutroDocumento() const
{
    return entrada::EditoresOutroDocumentoDa(*this);
}

void TFormNF::IncluiOutroDocumento()
{
    if (ValidaOutroDocumento())
        IncluiOutroDocumentoLinha();
    Edit3->SetFocus();
}

bool TFormNF::ValidaOutroDocumento()
{
    return EditoresOutroDocumento().Valida(lancamentoDespesa_);
}

void TFormNF::IncluiOutroDocumentoLinha()
{
    if (!QueryNFOD->Active()) {
        // The other documents of this entry (none yet for a new one).
        for (const auto &[i, c] :
             {std::pair{0, "nfnum"}, {1, "nfserie"}, {2, "nfparcod"}, {3, "nfempparcod"}})
            QueryNFOD->Params()[i].SetValue(CampoNF(c).Value());
        QueryNFOD->Open();
    }
    if (EditoresOutroDocumento().Localiza(QueryNFOD)) {
        QueryNFOD->Edit();
        totais_.OutrosDocumentos -= QueryNFOD->FieldByName(QStringLiteral("nfodvc")).AsFloat();
    } else {
        QueryNFOD->Append();
    }
    GravaOutroDocumento();
    LimpaOutroDocumento();
}

// The editors into the current row. A code or amount that is not a number stops here with
// "Valor inválido: " and the editor's caption: the row is cancelled, the list as it was.
void TFormNF::GravaOutroDocumento()
{
    try {
        EditoresOutroDocumento().Grava(QueryNFOD, lancamentoDespesa_);
    } catch (const Exception &) {
        totais_ = TServicoEntradaNF::SomaTotais(QueryNFI, QueryCPRPg, QueryNFOD,
                                                CampoNF("nfvl").AsFloat());
        MostraTotais();
        throw;
    }
    totais_.OutrosDocumentos += QueryNFOD->FieldByName(QStringLiteral("nfodvc")).AsFloat();
    lbTotalNFOD->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), totais_.OutrosDocumentos));
}

void TFormNF::TrataOutroDocumentoExistente()
{
    if (!EditoresOutroDocumento().Localiza(QueryNFOD))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        const QString operacao = QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).AsString();
        if (Edit3->Text() == operacao)
            Edit3->SetText(operacao);
        else
            QueryNFOD->Edit();
        CarregaOutroDocumento();
    } else if (resposta == QLatin1String("mrExcluir")) {
        totais_.OutrosDocumentos -= QueryNFOD->FieldByName(QStringLiteral("nfodvc")).AsFloat();
        lbTotalNFOD->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), totais_.OutrosDocumentos));
        QueryNFOD->Delete();
        LimpaOutroDocumento();
    } else {
        LimpaOutroDocumento();
    }
}

void TFormNF::CarregaOutroDocumento()
{
    EditoresOutroDocumento().Carrega(QueryNFOD);
}

bool TFormNF::ExisteConhecimentoFrete()
{
    return entrada::ExisteConhecimentoFrete(QueryNFOD);
}

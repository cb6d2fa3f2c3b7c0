// TFormNF: the deletion of the current entry, once the delete button's questions passed; the
// work is TServicoExclusaoEntrada's.
#include "receiving/FormNF.h"

#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Panel.h"
#include "receiving/ServicoExclusaoEntrada.h"

void TFormNF::ExcluiNota()
{
    if (CampoNF("nftipoemissao").AsString().trimmed() != QLatin1String("T"))
        throw Exception(TServicoExclusaoEntrada::MensagemNotaPropria());
    TServicoExclusaoEntrada::ExcluiNota(CampoNF("nfcod").AsInteger(), Sessao.CodigoUsuario,
                                        PanelTitulo->Caption());
    MostraMensagem(QStringLiteral("Nota Excluída."), MENS_INFORMACAO);
    QueryNF->Close();
    QueryNF->Open();
}

#include "pos/FormCaixaBalcaoRecebTEF.h"

// The counter receipt's "Progresso" page: the NF-e of the invoice just made, its send panel, and
// what the NF-e module reports to the screen. The issue itself and the hand-over to the counter
// order terminal are not built yet: their buttons say so, and the send panel stays offered so
// the cashier can still go on to the payment or cancel.

#include "core/forms/FormMens.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"

namespace {

[[noreturn]] void NaoDisponivelRecebimento(const char *nome)
{
    throw Exception(QStringLiteral("Função ainda não disponível: ") + QString::fromLatin1(nome));
}

} // namespace

void TFormCaixaBalcaoRecebTEF::EmitirNFe()
{
    PanelEnvioNFe->SetVisible(true);
    NaoDisponivelRecebimento("EmitirNFe");
}

void TFormCaixaBalcaoRecebTEF::ConsultarNFe()
{
    PanelEnvioNFe->SetVisible(true);
    NaoDisponivelRecebimento("ConsultarNFe");
}

void TFormCaixaBalcaoRecebTEF::bbECFClick(QObject *)
{
    ExecutaBotao([] { NaoDisponivelRecebimento("bbECFClick"); });
}

bool TFormCaixaBalcaoRecebTEF::PainelEnvioNFeVisivel() const
{
    return PanelEnvioNFe->Visible();
}

void TFormCaixaBalcaoRecebTEF::bbNFEProximoClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja pular essa etapa?\r\nEssa nota "
                                      "ainda precisa ser enviada ou consultada."),
                       MENS_CONFIRMACAO) == mrYes)
        ExecutaBotao([this] { MudaPagina(TabRecebimento); });
}

void TFormCaixaBalcaoRecebTEF::bbCancelar2Click(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja cancelar essa ação?\r\nEssa nota "
                                      "ainda precisa ser enviada, consultada ou cancelada."),
                       MENS_CONFIRMACAO) == mrYes)
        Close();
}

// ---- What the NF-e module reports ----

int TFormCaixaBalcaoRecebTEF::Mensagem(const QString &texto, int botoes, int situacao)
{
    // The question whether to generate is this screen's own choice; the count is not shown.
    if (situacao == 6)
        return mrYes;
    if (situacao == 7)
        return 0;
    return MostraMensagem(texto, botoes);
}

// The progress lines and result blocks go to the page's log with the NF-e issue.
void TFormCaixaBalcaoRecebTEF::Informar(const QString &) {}
void TFormCaixaBalcaoRecebTEF::SelecionarNota(const QString &) {}
void TFormCaixaBalcaoRecebTEF::Progresso(const QString &) {}
void TFormCaixaBalcaoRecebTEF::ResultadoDPEC(const QString &, const QString &, const QString &,
                                             const QString &)
{
}
void TFormCaixaBalcaoRecebTEF::ResultadoEnvio(const QString &, const QString &, const QString &,
                                              const QString &, int)
{
}
void TFormCaixaBalcaoRecebTEF::RegistrarLog(const QString &) {}
void TFormCaixaBalcaoRecebTEF::ResultadoConsulta(const QString &, const QString &, const QString &,
                                                 const QString &, const QString &, const QString &,
                                                 const QString &)
{
}

/*
 * Builds the shared frame of the print-request screens in three steps that run in order. The frame
 * comes first, because the code lines are placed in its grid and parented to its panel, and the
 * lookup is then wired to an edit that already exists. The lookup handlers share two globals of
 * the listing code, CodigoLookupAtual and LookupConcluido.
 */
#include "printing/requests/QuadroPedidoImpressao.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormBase.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Texto.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

TQuadroPedidoImpressao CriaQuadroPedidoImpressao(TFormBase &form, const QString &dica,
                                                 const QString &titulo)
{
    TQuadroPedidoImpressao q;
    auto *v = new QVBoxLayout(form.Cliente());
    v->setContentsMargins(0, 0, 0, 0);
    q.Barra = CriaBarraBotoes(form.Cliente());
    q.Imprimir =
        AdicionaBotao(q.Barra, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"), dica, 5);
    const TBotoesSaida saida = AdicionaBotoesSaida(q.Barra);
    q.Ajuda = saida.Ajuda;
    q.Sair = saida.Sair;
    v->addWidget(q.Barra);
    q.Titulo = CriaPainelTitulo(form.Cliente(), titulo, QStringLiteral("Panel5"));
    v->addWidget(q.Titulo);
    q.Painel = new TPanel(form.Cliente());
    q.Painel->SetName(QStringLiteral("Panel1"));
    // Stretch 1 gives the panel the height left over by the bar and the title.
    v->addWidget(q.Painel, 1);
    q.Grade = new QGridLayout(q.Painel);
    return q;
}

void AdicionaLinhaCodigo(const TQuadroPedidoImpressao &quadro, int linha, const QString &rotulo,
                         const QString &nome, TEdit *&edit, TSpeedButton **botao)
{
    quadro.Grade->addWidget(new TLabel(rotulo, quadro.Painel), linha, 0);
    edit = new TEdit(quadro.Painel);
    edit->SetName(nome);
    quadro.Grade->addWidget(edit, linha, 1);
    // Without `botao` column 2 of the line stays empty. The button name drops four characters of
    // `nome`, so "EditCli" gives "bbLCli".
    if (!botao)
        return;
    *botao = new TSpeedButton(quadro.Painel);
    (*botao)->SetName(QStringLiteral("bbL") + nome.mid(4));
    (*botao)->SetCaption(QStringLiteral("..."));
    quadro.Grade->addWidget(*botao, linha, 2);
}

void LigaLookupCodigo(TEdit *edit, const QList<QWidget *> &descricoes, TSpeedButton *botao,
                      std::function<QString()> sqlCodigo, std::function<QString()> sqlLista)
{
    edit->OnEnter = [descricoes](QObject *s) { RegistraCodigoEntrada(s, descricoes); };
    edit->OnChange = [descricoes](QObject *s) { LimpaDescricoesCodigo(s, descricoes); };
    // Copies the pointers and both functions, so the SQL is built at each lookup, not when the
    // edit is wired.
    edit->OnExit = [=](QObject *s) {
        RestauraCorControle(s);
        static const QRegularExpression numero(QStringLiteral("^[0-9]{1,9}$"));
        const QString texto = edit->Text();
        if (!texto.isEmpty() && !numero.match(texto).hasMatch()) {
            LookupConcluido = true;
            return;
        }
        // An empty text also gets here. "0012" equals a remembered "12", so retyping the same code
        // with zeros runs no query.
        if (RemoveZerosEsquerda(texto) == CodigoLookupAtual) {
            MemorizaDescricoes(descricoes, u'p');
            LookupConcluido = true;
            return;
        }
        BuscaPorCodigo(nullptr, edit, descricoes, true, true, botao, sqlLista(), sqlCodigo());
    };
}

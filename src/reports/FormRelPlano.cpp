/*
 * Builds the window that the plain report screens share, and the page frame, summary and row
 * source that their printed projects draw with. Both constructors hand over to Monta, which lays
 * out the toolbar and filter box, creates the two queries with their data sources and hooks the
 * window events, so a derived screen finds everything ready in its own constructor. The printing
 * helpers only set callbacks on a TBandReport; nothing is drawn until the caller executes it.
 */
#include "reports/FormRelPlano.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>
#include <optional>

TFormRelPlano::TFormRelPlano(QWidget *parent, const QString &nome, const QString &titulo,
                             bool teclas, const QString &nomeImprimir, const QString &nomeExportar)
    : TForm(parent), teclas_(teclas)
{
    // The order of this list fixes the indexes read below: 0 is the print button, 1 the export
    // button.
    Monta(nome, titulo,
          {{nomeImprimir, QStringLiteral("&Imprimir"), QStringLiteral("Imprimir")},
           {nomeExportar, QStringLiteral("Exportar"), QStringLiteral("Exportar")}});
    BotaoImprimir = Botoes.at(0);
    BotaoExportar = Botoes.at(1);
}

TFormRelPlano::TFormRelPlano(QWidget *parent, const QString &nome, const QString &titulo,
                             bool teclas, const QList<TBotaoPlano> &botoes)
    : TForm(parent), teclas_(teclas)
{
    Monta(nome, titulo, botoes);
}

void TFormRelPlano::Monta(const QString &nome, const QString &titulo,
                          const QList<TBotaoPlano> &botoes)
{
    setObjectName(nome);
    SetCaption(titulo);
    SetKeyPreview(teclas_);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    for (const TBotaoPlano &b : botoes)
        Botoes << AdicionaBotao(ToolBar1, b.Nome, b.Caption, b.Hint, b.Imagem);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    v->addWidget(ToolBar1);
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    GroupBox1 = new TGroupBox(QString(), this);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    grade_ = new QGridLayout(GroupBox1);
    v->addWidget(GroupBox1);
    // This stretch must stay the last item of the layout: TFrmRelRefCli removes it by position to
    // put its grids there.
    v->addStretch(1);
    QCli = new TQuery(&dbvux(), this);
    QCli->setObjectName(QStringLiteral("QCli"));
    QPro = new TQuery(&dbvux(), this);
    QPro->setObjectName(QStringLiteral("QPro"));
    DSCli = new TDataSource(this);
    DSCli->SetDataSet(QCli);
    DSCli->SetAutoEdit(false);
    DSPro = new TDataSource(this);
    DSPro->SetDataSet(QPro);
    DSPro->SetAutoEdit(false);
    // A derived constructor may assign OnShow again, and its handler then replaces this one, as in
    // TFrmRelRefCli.
    OnShow = {this, &TFormRelPlano::FormShow};
    if (teclas_) {
        OnKeyPress = {this, &TFormRelPlano::FormKeyPress};
        OnKeyDown = {this, &TFormRelPlano::FormKeyDown};
    }
    OnClose = {this, &TFormRelPlano::FormClose};
    OnPaint = {this, &TFormRelPlano::FormPaint};
}

QString TFormRelPlano::SQLClienteAtivo(int tipo)
{
    // Kind 1 returns only the name for an exact code; any other value returns the listing, whose
    // :0 is a like pattern. Rows with a null parsit match neither, as <> is not true for null.
    return tipo == 1 ? QStringLiteral("select pardes from par join cli on cliparcod=:0 and "
                                      "parsit<>'I' and cliparcod=parcod")
                     : QStringLiteral("select cliparcod,pardes as Descrição,parcnpjcpf as CPF "
                                      "from par join cli on pardes like :0 and parsit<>'I' and "
                                      "cliparcod=parcod order by pardes;");
}

void TFormRelPlano::FormShow(QObject *)
{
    if (teclas_)
        SetCaption(Caption() + QStringLiteral(" - [") + Sessao.Login.toUpper() +
                   QStringLiteral("]"));
}

void TFormRelPlano::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormRelPlano::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(nullptr, key, 0, nullptr, this);
}

void TFormRelPlano::FormClose(QObject *, TCloseAction &action)
{
    RegistraFormFechado(ListaFormsAbertos, this);
    action = caFree;
}

void TFormRelPlano::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

TGroupBox *PeriodoPlano(QWidget *pai, TDateTimePicker *&inicio, TDateTimePicker *&fim)
{
    auto *periodo = new TGroupBox(QStringLiteral("Período"), pai);
    periodo->setObjectName(QStringLiteral("GroupBoxPeriodo"));
    auto *h = new QHBoxLayout(periodo);
    inicio = new TDateTimePicker(periodo);
    inicio->setObjectName(QStringLiteral("DtmI"));
    auto *a = new TLabel(periodo);
    a->setObjectName(QStringLiteral("LabelA"));
    a->SetCaption(QStringLiteral("a"));
    fim = new TDateTimePicker(periodo);
    fim->setObjectName(QStringLiteral("DtmF"));
    h->addWidget(inicio);
    h->addWidget(a);
    h->addWidget(fim);
    h->addStretch(1);
    // The server is asked once and the end copies the start, so both pickers hold the same day
    // even around midnight.
    inicio->SetDate(DataHoraServidor().date());
    fim->SetDate(inicio->Date());
    for (TDateTimePicker *d : {inicio, fim})
        TCompCtrl::Cria(d);
    return periodo;
}

void MolduraProjetoPlano(TBandReport &relatorio, const TParametrosRave &projeto,
                         const QString &titulo)
{
    relatorio.Top = 1;
    // An A4 page is 29.7 cm high, so this leaves 1 cm at the foot, as Top does above.
    relatorio.Bottom = 28.7;
    // The project is captured by reference, so it must outlive the report's execution; the title
    // is copied. The font set after the company header is the one the rows start with, and the 0.8
    // keeps them clear of it.
    relatorio.PageHeader = [&projeto, titulo](TReportCanvas &c, double &y) {
        CabecalhoEmpresaRave(c, projeto, y, titulo);
        c.SetFont(QStringLiteral("Arial"), 7);
        y += 0.8;
    };
    relatorio.FooterHeight = 0.6;
    relatorio.PageFooter = [](TReportCanvas &c, double y) {
        c.SetFont(QStringLiteral("Arial"), 7);
        c.PrintPageNumber(20, y + 0.1);
    };
}

void ResumoQtdeClientesPlano(TBandReport &relatorio, const TParametrosRave &projeto)
{
    relatorio.SummaryHeight = 1;
    // Holds the project by reference too, and the caller must have supplied "QtdeClientes" among
    // its parameters.
    relatorio.Summary = [&projeto](TReportCanvas &c, double &y) {
        y += 0.3;
        c.SetFont(QStringLiteral("Arial"), 8, true);
        c.PrintLeft(1, y,
                    QStringLiteral("Qtde de Clientes: ") +
                        projeto.Parametro(QStringLiteral("QtdeClientes")));
        y += 0.5;
    };
}

QString EnderecoProjetoPlano(const QString &rua, const QString &bairro, const QString &cep,
                             const QString &cidade, const QString &uf)
{
    // Empty parts keep their separators: "R", "", "1", "C", "S" gives "R -  - CEP 1 - C/S".
    return rua + QStringLiteral(" - ") + bairro + QStringLiteral(" - CEP ") + cep +
           QStringLiteral(" - ") + cidade + u'/' + uf;
}

std::function<bool(QStringList &)> LinhasMestreDetalhes(TDataSet *mestre,
                                                        const QStringList &camposMestre,
                                                        const QList<TDetalheProjeto> &detalhes)
{
    struct TEstado
    {
        int Detalhe = -1; // the detail being walked; -1 before the first master row
        std::function<bool(QStringList &)> Linhas;
        bool Primeira = true;
        std::optional<QStringList> Pendente;
    };
    auto linhaMestre = LinhasDataSetRave(mestre, camposMestre);
    // Shared, so that copies of the returned function continue the same walk instead of starting
    // their own.
    auto e = std::make_shared<TEstado>();
    return [=](QStringList &celulas) {
        // The row held back when its heading was returned goes out before anything else is read.
        if (e->Pendente) {
            celulas = *e->Pendente;
            e->Pendente.reset();
            return true;
        }
        // The index runs from -1 through the details to their count, where the next master row is
        // due. A master with two rows in detail R and none in B yields M, RT, R, R and then the
        // next M.
        while (e->Detalhe >= 0 && e->Detalhe < detalhes.size()) {
            const TDetalheProjeto &d = detalhes.at(e->Detalhe);
            if (!e->Linhas) {
                // The reader is made only when the detail's turn comes, after the master has moved
                // and its scroll handler has refilled the data set.
                e->Linhas = LinhasDataSetRave(d.Dados, d.Campos);
                e->Primeira = true;
            }
            if (e->Linhas(celulas)) {
                celulas.prepend(d.Marca);
                // The heading waits for a first row to be read, so an empty detail prints none.
                if (e->Primeira && !d.Titulo.isEmpty()) {
                    e->Pendente = celulas;
                    celulas = QStringList{d.Marca + u'T', d.Titulo};
                }
                e->Primeira = false;
                return true;
            }
            // Falls through to the next detail within the same call, so empty details never end
            // the report early.
            e->Linhas = nullptr;
            ++e->Detalhe;
        }
        if (!linhaMestre(celulas))
            return false;
        celulas.prepend(QStringLiteral("M"));
        e->Detalhe = 0;
        e->Linhas = nullptr;
        return true;
    };
}

/*
 * Shows the full payroll: the inherited header, a wide employee grid built from a column table,
 * and five totals. The constructor has MontaCabecalho create the data module through
 * ObtemDataSource, then binds the grid to it and registers for its totals. After that, state
 * changes reach MudouEstado, which opens or locks the grid, and new totals come from the module to
 * MostraTotais. The destructor detaches these callbacks before the members they use go away.
 */
#include "salesforce/FormFolhaPagamentoCompleta.h"

#include "core/controls/UtilTela.h"
#include "core/grids/GridCustomizado.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "salesforce/DMFolhaPagamentoCompleta.h"
#include "salesforce/ServicoGerarFolhaPagamentoCompleta.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so test it before use.
QPointer<TFormFolhaPagamentoCompleta> FormFolhaPagamentoCompleta;

namespace {

// The grid's columns: field, title, width, bold.
struct TColunaFolhaCompleta
{
    // `campo` must match the dataset's field name, and the spelling used in CamposEntrada() for a
    // column that can be typed in. `titulo` is UTF-8 because of its accents.
    const char *campo, *titulo;
    int largura;
    bool negrito;
};

// The order here is the order on screen. "chk" has to stay first, because the constructor takes
// column 0 as the check column. A new input column also needs its field in CamposEntrada(), or
// HabilitaGrade will not switch its colour and read-only setting.
constexpr TColunaFolhaCompleta ColunasFolhaCompleta[] = {
    {"chk", "", 20, false},
    {"funempparcod", "Empresa", 60, false},
    {"funparcod", "Cód.Func", 60, false},
    {"pardes", "Funcionário", 220, false},
    {"funfolhavlsalario", "R$ Salário", 90, true},
    {"folhaivlsalariocivil", "R$ Salário Civil", 90, false},
    {"folhaivldescansosemanalremunerado", "R$ Descanso Rem.", 90, false},
    {"folhaivlcomissao", "R$ Comissão", 90, false},
    {"funfolhavlsalariofam", "R$ Salário Família", 90, false},
    {"funfolhavlgratificacao", "R$ Gratificação", 90, false},
    {"funfolhavlquinquenio", "R$ Quinquenio", 90, false},
    {"funfolhaajudacusto", "R$ Ajuda Custo", 90, false},
    {"funfolhapercinsalubridade", "% Insalubridade", 80, false},
    {"vlInsalubridade", "R$ Insalubridade", 90, false},
    {"folhaivlhoraextra", "Vl.Hora.Extra", 90, false},
    {"folhaivlassiduidade", "Vl.Assiduidade", 90, false},
    {"folhaivladicionalnoturno", "Vl.Adic.Noturno", 90, false},
    {"folhaivlfalta", "R$ Falta", 90, false},
    {"funfolhapercinss", "% INSS", 70, false},
    {"vlInss", "R$ INSS", 90, false},
    {"folhaipercinssempregador", "% INSS Empregador", 80, false},
    {"vlInssEmpregador", "R$ INSS Empregador", 90, false},
    {"funfolhapercvaletransp", "% VT. Desc", 70, false},
    {"vlValeTransporte", "R$ VT. Desc", 90, false},
    {"folhaivlvaletranspempregador", "Vl VT Empregador", 90, false},
    {"funfolhapercvaleref", "% VR. Desc", 70, false},
    {"vlValeRef", "R$ VR. Desc", 90, false},
    {"folhaivlvalerefempregador", "Vl VR Empregador", 90, false},
    {"funfolhapercvalealim", "% VA. Desc", 70, false},
    {"vlValeAlim", "R$ VA. Desc", 90, false},
    {"folhaivlvalealimempregador", "Vl VA Empregador", 90, false},
    {"funfolhavlmensalidsind", "R$ Sindicato", 90, false},
    {"adiantsalario", "Adiantamentos", 90, true},
    {"folhaivldescirrf", "R$ Dedução IRRF", 90, false},
    {"folhaivlpensaoalimenticia", "R$ Pensão Alim.", 90, false},
    {"folhaivldependirrf", "R$ Depend IRRF", 90, false},
    {"funfolhapercirrf", "% IRRF", 70, false},
    {"vlIRRF", "R$ IRRF", 90, false},
    {"salarioLiq", "Salário Liq.", 90, true},
    {"funfolhapercfgts", "% FGTS", 70, false},
    {"vlFGTS", "R$ FGTS", 90, false},
    {"folhaiobs", "Observação", 200, false},
};

} // namespace

TFormFolhaPagamentoCompleta::TFormFolhaPagamentoCompleta(QWidget *parent)
    : TFormFolhaPagamentoBase(
          parent, QStringLiteral("C"), QStringLiteral("FOLHA DE PAGAMENTO [v21.07.15.01]"),
          QStringLiteral("ov_folha_pagamento_completa"), QStringLiteral("P_FOLHACOD"))
{
    setObjectName(QStringLiteral("FormFolhaPagamentoCompleta"));
    resize(1100, 640);
    // Must come before the grid is built: it calls ObtemDataSource, which creates dm_, and it
    // creates the layout that receives the employee group. The base part is complete by now, so
    // the virtual call reaches this class.
    MontaCabecalho();

    GroupFuncionarios = new TGroupBox(Cliente());
    GroupFuncionarios->SetName(QStringLiteral("GroupFuncionarios"));
    GroupFuncionarios->SetCaption(QStringLiteral("Funcionários"));
    auto *v = new QVBoxLayout(GroupFuncionarios);
    DBGridFolhaI = new TDBGrid(GroupFuncionarios);
    DBGridFolhaI->SetName(QStringLiteral("DBGridFolhaI"));
    DBGridFolhaI->SetDataSource(dm_->dsIFolha);
    for (const TColunaFolhaCompleta &c : ColunasFolhaCompleta) {
        // Titles are decoded as UTF-8; reading them as Latin-1 would garble names such as
        // "Funcionário".
        TColumn *coluna = AdicionaColuna(DBGridFolhaI, c.campo, QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
        if (c.negrito) {
            coluna->Font().SetStyle(fsBold);
            coluna->Title().Font().SetStyle(fsBold);
        }
    }
    v->addWidget(DBGridFolhaI, 1);
    gridCustomizado_ = TGridCustomizado::Create(DBGridFolhaI);
    gridCustomizado_->DefinirColunaMarcacao(DBGridFolhaI->Columns()[0]);

    auto *totais = new QGridLayout;
    // Three parallel arrays: position i gives the member to fill, its object name and its caption.
    // Keep them in the same order and change the loop's limit of 5 along with their length.
    TLabel **valores[] = {&LabelTotalSalario, &LabelTotalRecebimentos, &LabelTotalDescontos,
                          &LabelTotalAdiantamento, &LabelTotalLiquido};
    const char *nomes[] = {"LabelTotalSalario", "LabelTotalRecebimentos", "LabelTotalDescontos",
                           "LabelTotalAdiantamento", "LabelTotalLiquido"};
    const char *legendas[] = {"Total Salário:", "Total Recebimentos:", "Total Descontos:",
                              "Total Adiantamento:", "Total Salário Líquido:"};
    for (int i = 0; i < 5; ++i) {
        // Each total takes two grid columns, caption then value: for i = 3 the caption "Total
        // Adiantamento:" goes to column 6 and its value to column 7.
        totais->addWidget(new TLabel(QString::fromUtf8(legendas[i]), GroupFuncionarios), 0, 2 * i);
        // Starts at zero, so the label has text before the module sends its first totals.
        auto *valor = new TLabel(FormatFloat(QStringLiteral("#,##0.00"), 0), GroupFuncionarios);
        valor->setObjectName(QString::fromLatin1(nomes[i]));
        valor->SetAlignment(taRightJustify);
        valor->setMinimumWidth(90);
        totais->addWidget(valor, 0, 2 * i + 1);
        *valores[i] = valor;
    }
    v->addLayout(totais);
    LayoutTela()->addWidget(GroupFuncionarios, 1);

    // The module pushes the totals to the screen; this form does no summing of its own. The lambda
    // holds `this`, so the destructor has to remove it.
    dm_->aoAtualizarTotais = [this](const TTotaisFolhaCompleta &t) { MostraTotais(t); };
    // Called directly to start the grid locked in its browsing colours, without waiting for a
    // first state change. It needs both the grid and dm_, hence its place at the end.
    MudouEstado(tetConsulta);
}

// The callbacks hold `this`, and this body runs before the base classes and child objects are
// destroyed. Clearing them here keeps a late state, record or totals change during that teardown
// from calling into a form whose derived part is already gone.
TFormFolhaPagamentoCompleta::~TFormFolhaPagamentoCompleta()
{
    EstadoCRUD1->aoMudarDeEstado = nullptr;
    EstadoCRUD1->aoMudarDeRegistro = nullptr;
    if (dm_)
        dm_->aoAtualizarTotais = nullptr;
}

// Creates the data module on the first call and returns the same source afterwards. MontaCabecalho
// depends on this, as it runs before anything else in the constructor has set dm_.
TDataSource *TFormFolhaPagamentoCompleta::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMFolhaPagamentoCompleta(this);
    return dm_->dsFolha;
}

// Null until ObtemDataSource has run; the base class uses the result without testing it.
TDMFolhaPagamentoBase *TFormFolhaPagamentoCompleta::DMFolha() const
{
    return dm_;
}

// The payroll code is ignored because the service receives the data module itself. Exceptions pass
// through to tbGerarClick, which reloads the payroll and shows them.
TFormProcesso *TFormFolhaPagamentoCompleta::GerarEmProcessamento(int)
{
    return GerarFolhaPagamentoCompletaEmProcessamento(dm_, this);
}

void TFormFolhaPagamentoCompleta::MudouEstado(TEstadoTela estado)
{
    TFormFolhaPagamentoBase::MudouEstado(estado);
    // Any state but browsing unlocks the grid, so inserting and altering are treated alike.
    // DBGridFolhaI must already exist, because HabilitaGrade uses it unchecked.
    HabilitaGrade(DBGridFolhaI, estado != tetConsulta, TDMFolhaPagamentoCompleta::CamposEntrada());
}

void TFormFolhaPagamentoCompleta::MostraTotais(const TTotaisFolhaCompleta &t)
{
    const auto mostra = [](TLabel *l, double valor) {
        // Groups thousands and fixes two decimals: 1234.5 reads 1.234,50 where the comma is the
        // decimal separator.
        l->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), valor));
    };
    mostra(LabelTotalSalario, t.Salario);
    mostra(LabelTotalRecebimentos, t.Recebimentos);
    mostra(LabelTotalDescontos, t.Descontos);
    mostra(LabelTotalAdiantamento, t.Adiantamento);
    mostra(LabelTotalLiquido, t.Liquido);
}

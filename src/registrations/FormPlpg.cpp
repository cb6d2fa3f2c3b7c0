/*
 * Builds the screen that maintains payment plans (plpg) on top of the generic registration form.
 * The constructor fills a configuration with titles and statements, hands it to MontaCadastro, and
 * then lays out a grid of controls bound to the source from ObtemDataSource, so what the user
 * types goes to the dataset without copying code here. Searching and listing are driven by the
 * statements in that configuration. The screen's own input rule is the key filter on the
 * instalment days.
 */
#include "registrations/FormPlpg.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMPlpg.h"

#include <QGridLayout>

// Being a QPointer, it returns to null by itself when the form is destroyed, so test it before
// use.
QPointer<TFormPlpg> FormPlpg;

namespace {

// The edit is a child of `p`, which deletes it. Length, width and read-only state are left to the
// caller, as they differ from field to field.
TDBEdit *CriaEdit(QWidget *p, TDataSource *fonte, const QString &nome, const QString &campo)
{
    auto *e = new TDBEdit(p);
    e->SetName(nome);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    return e;
}

TLabel *CriaRotulo(QWidget *p, const QString &texto, const QString &nome)
{
    auto *l = new TLabel(texto, p);
    l->SetName(nome);
    return l;
}

// The column holds text, "S" for checked and "N" for unchecked. Both values are set before the
// field is bound, so the first row shown is already compared with them.
TDBCheckBox *CriaCaixa(QWidget *p, TDataSource *fonte, const QString &nome, const QString &caption,
                       const QString &campo)
{
    auto *c = new TDBCheckBox(p);
    c->SetName(nome);
    c->SetCaption(caption);
    c->SetValueChecked(QStringLiteral("S"));
    c->SetValueUnchecked(QStringLiteral("N"));
    c->SetDataSource(fonte);
    c->SetDataField(campo);
    return c;
}

} // namespace

TFormPlpg::TFormPlpg(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormPlpg"));
    SetCaption(QStringLiteral("Manutenção de Planos de Pagamento"));
    SetKeyPreview(true);
    resize(720, 460);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("Planos de Pagamento");
    c.DicaListagem = QStringLiteral("Listagem de Condições de Pagamento");
    // No code panel is asked for, because the grid below shows the code itself in DBEditCodigo.
    c.PainelCodigo = pcNenhum;
    c.CampoDescricao = QStringLiteral("plpgdes");
    c.ObjetoExclusao = QStringLiteral("o Plano de Pagamento");
    // The statement adds no % of its own, so whether the search matches a beginning or any part of
    // the description depends on the text bound to :0.
    c.SQLBusca =
        QStringLiteral("select plpgcod,plpgdes from plpg where plpgdes like :0 order by plpgdes");
    c.CampoFocoBusca = QStringLiteral("plpgdes");
    c.TituloListagem = QStringLiteral("Condições de Pagamento");
    c.SQLListagem = QStringLiteral("select plpgcod,plpgdes from plpg order by plpgdes");
    // The configuration has to be complete here; later changes to the local `c` belong to no step
    // of this constructor.
    MontaCadastro(*this, c);

    // Asking again is harmless: the data module is created on the first request only, so every
    // control is bound to the same dataset.
    TDataSource *fonte = ObtemDataSource();
    QWidget *p = Cliente();
    auto *grade = new QGridLayout(p);

    grade->addWidget(CriaRotulo(p, QStringLiteral("Código"), QStringLiteral("LabelCodigo")), 0, 0);
    DBEditCodigo = CriaEdit(p, fonte, QStringLiteral("DBEditCodigo"), QStringLiteral("plpgcod"));
    // The code is shown but not typed, and the button-face colour tells the user so.
    DBEditCodigo->SetReadOnly(true);
    DBEditCodigo->SetColor(clBtnFace);
    DBEditCodigo->setMaximumWidth(80);
    grade->addWidget(DBEditCodigo, 0, 1, Qt::AlignLeft);

    grade->addWidget(CriaRotulo(p, QStringLiteral("Descrição"), QStringLiteral("LabelDes")), 1, 0);
    DBEdit1 = CriaEdit(p, fonte, QStringLiteral("DBEdit1"), QStringLiteral("plpgdes"));
    DBEdit1->SetMaxLength(254);
    grade->addWidget(DBEdit1, 1, 1, 1, 3);

    grade->addWidget(CriaRotulo(p, QStringLiteral("Condição"), QStringLiteral("LabelCondicao")), 2,
                     0);
    DBEdit3 = CriaEdit(p, fonte, QStringLiteral("DBEdit3"), QStringLiteral("plpgcondicao"));
    DBEdit3->SetMaxLength(254);
    // The days of the instalments are separated by ";".
    DBEdit3->setPlaceholderText(QStringLiteral("dias separados por \";\" (ex.: 30;60;90)"));
    DBEdit3->SetHint(QStringLiteral("Dias das parcelas separados por \";\" (ex.: 30;60;90)"));
    grade->addWidget(DBEdit3, 2, 1, 1, 3);

    grade->addWidget(
        CriaRotulo(p, QStringLiteral("Prazo médio"), QStringLiteral("LabelPrazoMedio")), 3, 0);
    DBEdit4 = CriaEdit(p, fonte, QStringLiteral("DBEdit4"), QStringLiteral("plpgpzmedio"));
    DBEdit4->setMaximumWidth(80);
    grade->addWidget(DBEdit4, 3, 1, Qt::AlignLeft);
    grade->addWidget(CriaRotulo(p, QStringLiteral("% Fin."), QStringLiteral("LabelPercFin")), 3, 2);
    DBEdit5 = CriaEdit(p, fonte, QStringLiteral("DBEdit5"), QStringLiteral("plpgpercfin"));
    DBEdit5->setMaximumWidth(80);
    grade->addWidget(DBEdit5, 3, 3, Qt::AlignLeft);

    grade->addWidget(CriaRotulo(p, QStringLiteral("Número Parc."), QStringLiteral("LabelNumParc")),
                     4, 0);
    DBEdit6 = CriaEdit(p, fonte, QStringLiteral("DBEdit6"), QStringLiteral("plpgnumparc"));
    // The number of instalments is display only; typing the days in DBEdit3 does not write to this
    // edit from here.
    DBEdit6->SetReadOnly(true);
    DBEdit6->SetColor(clBtnFace);
    DBEdit6->setMaximumWidth(80);
    grade->addWidget(DBEdit6, 4, 1, Qt::AlignLeft);
    grade->addWidget(CriaRotulo(p, QStringLiteral("Coluna *"), QStringLiteral("LabelColuna")), 4,
                     2);
    DBComboBoxColuna = new TDBComboBox(p);
    DBComboBoxColuna->SetName(QStringLiteral("DBComboBoxColuna"));
    DBComboBoxColuna->SetStyle(csDropDownList);
    // Columns 1 to 10 match the legend below, where column n stands for an average term of (n - 1)
    // * 7 days: 1 is cash, 5 is 28 days and 10 is 63. The drop-down list style keeps other values
    // from being typed. Change the range and the legend together.
    for (int coluna = 1; coluna <= 10; ++coluna)
        DBComboBoxColuna->Items().Add(QString::number(coluna));
    DBComboBoxColuna->SetDataSource(fonte);
    DBComboBoxColuna->SetDataField(QStringLiteral("plpgcol"));
    grade->addWidget(DBComboBoxColuna, 4, 3, Qt::AlignLeft);

    DBRadioGroupTipo = new TDBRadioGroup(p);
    DBRadioGroupTipo->SetName(QStringLiteral("DBRadioGroupTipo"));
    DBRadioGroupTipo->SetCaption(QStringLiteral("Tipo **"));
    for (const char *item : {"Principal", "Derivado", "Especial"})
        DBRadioGroupTipo->Items().Add(QString::fromUtf8(item));
    // Paired with the captions above by position, so "Derivado", the second, stores "D". A new
    // type needs an entry at the same place in both lists.
    for (const char *valor : {"P", "D", "E"})
        DBRadioGroupTipo->Values().Add(QString::fromUtf8(valor));
    DBRadioGroupTipo->SetColumns(3);
    DBRadioGroupTipo->SetDataSource(fonte);
    DBRadioGroupTipo->SetDataField(QStringLiteral("plpgtipo"));
    grade->addWidget(DBRadioGroupTipo, 5, 1, 1, 3);

    // Created without a parent; addLayout below hands it to the grid, which then owns it. The
    // closing stretch keeps the three boxes together on the left.
    auto *caixas = new QHBoxLayout;
    DBCheckBoxDisp = CriaCaixa(p, fonte, QStringLiteral("DBCheckBoxDisp"),
                               QStringLiteral("Disponível"), QStringLiteral("plpgdisp"));
    DBCheckBoxNegociado = CriaCaixa(p, fonte, QStringLiteral("DBCheckBoxNegociado"),
                                    QStringLiteral("Negociado"), QStringLiteral("plpgnegociado"));
    DBCheckBoxDispFV = CriaCaixa(p, fonte, QStringLiteral("DBCheckBoxDispFV"),
                                 QStringLiteral("Força de Vendas"), QStringLiteral("plpgdispfv"));
    caixas->addWidget(DBCheckBoxDisp);
    caixas->addWidget(DBCheckBoxNegociado);
    caixas->addWidget(DBCheckBoxDispFV);
    caixas->addStretch(1);
    grade->addLayout(caixas, 6, 1, 1, 3);

    LabelLegendaColuna = CriaRotulo(
        p,
        QStringLiteral("* Coluna, informar:\n1 para prazo médio A Vista\n2 para prazo médio 07 "
                       "Dias\n3 para prazo médio 14 Dias\n4 para prazo médio 21 Dias\n5 para "
                       "prazo médio 28 Dias\n6 para prazo médio 35 Dias\n7 para prazo médio 42 "
                       "Dias\n8 para prazo médio 49 Dias\n9 para prazo médio 56 Dias\n10 para "
                       "prazo médio 63 Dias"),
        QStringLiteral("LabelLegendaColuna"));
    grade->addWidget(LabelLegendaColuna, 7, 0, 1, 2, Qt::AlignTop);
    LabelLegendaTipo = CriaRotulo(
        p,
        QStringLiteral("** Tipo\n- Planos de Pagamento Principais:\nA Vista, 07 Dias, 14 Dias, 21 "
                       "Dias, 28 Dias, 35 Dias, 42 Dias, 49 Dias, 56 Dias e 63 Dias.\n- Os "
                       "derivados, são os planos contendo mais de 1 parcela.\n- Os planos "
                       "especiais são os utilizados no ambiente dados gerenciais do cliente."),
        QStringLiteral("LabelLegendaTipo"));
    // The legend has long lines; without wrapping, its width would force the right-hand columns
    // wider.
    LabelLegendaTipo->setWordWrap(true);
    grade->addWidget(LabelLegendaTipo, 7, 2, 1, 2, Qt::AlignTop);
    grade->setColumnStretch(3, 1);
    // Row 8 holds no control and takes the spare height, so the rows above stay together at the
    // top when the window grows. Likewise column 3 takes the spare width.
    grade->setRowStretch(8, 1);

    TCompCtrl::Cria(DBEdit1);
    TCompCtrl::Cria(DBEdit3);
    // The average term accepts whole numbers and the percentage decimals. The instalment days need
    // ";" as well, so they have a key filter of their own.
    TCompCtrl::Cria(DBEdit4)->AceitarNumeros();
    TCompCtrl::Cria(DBEdit5)->AceitarDecimal();
    DBEdit3->OnKeyPress = {this, [this](QObject *s, QChar &k) { DBEdit3KeyPress(s, k); }};
}

TFormPlpg::~TFormPlpg() = default;

TDataSource *TFormPlpg::ObtemDataSource()
{
    // Created on first use because the constructor already needs the source while building its
    // controls. The form is the module's parent, so the module goes with it and the destructor has
    // nothing to free.
    if (!dmPlpg_)
        dmPlpg_ = new TDMPlpg(this);
    return dmPlpg_->DsPlpg;
}

// Replacing the key with a null character discards it. Digits and ";" pass, along with backspace
// and Enter, which arrive as characters too and would stop working if left out. Typing 30,60
// therefore gives 3060, as the comma is dropped, while 30;60 is kept whole. Only the key itself is
// judged, not the text already in the edit.
void TFormPlpg::DBEdit3KeyPress(QObject *, QChar &key)
{
    const char16_t c = key.unicode();
    if (!((c >= u'0' && c <= u'9') || c == u';' || c == u'\b' || c == u'\r'))
        key = QChar();
}

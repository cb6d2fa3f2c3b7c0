/*
 * Builds registration screens row by row: CampoLinha adds a label and a bound edit to a shared
 * grid, creating the data module on the way if nothing has asked for it yet.
 */
#include "crm/FormCadastroCRM.h"

#include "core/controls/CompCtrl.h"
#include "crm/DMCadastroCRM.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"

#include <QGridLayout>

TFormCadastroCRM::TFormCadastroCRM(const QString &nome, const QString &caption, QWidget *parent)
    : TFormCRUDDataSet(parent)
{
    setObjectName(nome);
    SetCaption(caption);
    SetKeyPreview(true);
    resize(600, 260);
}

TFormCadastroCRM::~TFormCadastroCRM() = default;

TDMCadastroCRM *TFormCadastroCRM::Modulo()
{
    // Created on demand because CriaModulo is pure virtual and cannot be called from this class's
    // constructor.
    if (!modulo_)
        modulo_ = CriaModulo();
    return modulo_;
}

TDataSource *TFormCadastroCRM::ObtemDataSource()
{
    return Modulo()->Fonte;
}

QGridLayout *TFormCadastroCRM::Grade(QWidget *pai)
{
    // The parent counts on the first call alone; later calls return the same grid whatever they
    // pass.
    if (!grade_) {
        grade_ = new QGridLayout(pai ? pai : Cliente());
        grade_->setColumnStretch(3, 1);
    }
    return grade_;
}

TDBEdit *TFormCadastroCRM::CampoLinha(const QString &nome, const QString &rotulo,
                                      const QString &coluna, int largura)
{
    QGridLayout *grade = Grade();
    QWidget *p = grade->parentWidget();
    // The row after the last one holds the stretch that pushes the rows to the top. It is taken
    // from this row and given to the next one below.
    grade->setRowStretch(linha_, 0);
    auto *label = new TLabel(rotulo, p);
    // Drops the first six characters, so DBEditNome gets the label LabelNome.
    label->SetName(QStringLiteral("Label") + nome.mid(6));
    grade->addWidget(label, linha_, 0);
    auto *edit = new TDBEdit(p);
    edit->SetName(nome);
    edit->SetDataSource(ObtemDataSource());
    edit->SetDataField(coluna);
    edit->OnEnter = [](QObject *s) { DestacaControle(s); };
    edit->OnExit = [](QObject *s) { RestauraCorControle(s); };
    if (largura > 0) {
        edit->setMaximumWidth(largura);
        grade->addWidget(edit, linha_, 1, Qt::AlignLeft);
    } else {
        grade->addWidget(edit, linha_, 1, 1, 3);
    }
    ++linha_;
    grade->setRowStretch(linha_, 1);
    return edit;
}

TDBEdit *TFormCadastroCRM::CampoChave(const QString &nome, const QString &coluna)
{
    TDBEdit *edit = CampoLinha(nome, QStringLiteral("Código"), coluna, 80);
    // Read-only since the module sets the key at the post.
    edit->SetReadOnly(true);
    edit->SetTabStop(false);
    return edit;
}

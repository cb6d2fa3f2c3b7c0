/*
 * Runs a modal picker over a data source the caller supplies: double click and Enter both end in
 * Escolhe, which keeps the current row's parcod and sets the modal result, while the static
 * Escolha creates the form, shows it, reads the choice and frees it.
 */
#include "crm/apoio/FrmApoioViewCad.h"

#include "core/forms/RegistroForms.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Keys.h"
#include "sales/ControlesPV.h"

#include <QPointer>
#include <QVBoxLayout>

TFrmApoioViewCad::TFrmApoioViewCad(QWidget *parent, TDataSource *fonte) : TForm(parent)
{
    setObjectName(QStringLiteral("FrmApoioViewCad"));
    SetCaption(QStringLiteral("Cadastros Já Existentes"));
    SetPosition(poMainFormCenter);
    SetKeyPreview(true);
    resize(980, 260);
    auto *v = new QVBoxLayout(this);
    DBGrid1 = CriaGradeLeitura(this, QStringLiteral("DBGrid1"), fonte);
    AdicionaColunas(*DBGrid1, {{"parcnpjcpf", "C.N.P.J./C.P.F."},
                               {"parierg", "Insc. Estadual"},
                               {"par_inscr_produtor", "Insc. Produtor Rural"},
                               {"pardes", "Razão Social / Nome"},
                               {"parfan", "Fantasia"}});
    v->addWidget(DBGrid1);
    DBGrid1->OnDblClick = [this](QObject *) { Escolhe(); };
    OnKeyDown = [this](QObject *, int &key, TShiftState) {
        if (key == VK_RETURN) {
            // Zeroing the key marks it as handled, so the control with the focus does not act on
            // it as well.
            key = 0;
            Escolhe();
        } else if (key == VK_ESCAPE) {
            key = 0;
            Close();
        }
    };
    OnPaint = [this](QObject *) { TrazFormsAuxiliaresFrente(this); };
}

void TFrmApoioViewCad::Escolhe()
{
    TDataSet *d = DBGrid1->DataSource() ? DBGrid1->DataSource()->DataSet() : nullptr;
    // Without a current row nothing is stored and no modal result is set, so the dialog stays
    // open.
    if (!d || !d->Active() || d->IsEmpty())
        return;
    Escolhido = d->FieldByName(QStringLiteral("parcod")).AsInteger();
    SetModalResult(mrOk);
}

int TFrmApoioViewCad::Escolha(TDataSource *fonte)
{
    // QPointer turns null if the form is destroyed while it is shown; the answer is then 0 and
    // nothing is deleted twice.
    QPointer<TFrmApoioViewCad> dialogo = new TFrmApoioViewCad(nullptr, fonte);
    dialogo->ShowModal();
    int escolhido = 0;
    if (dialogo) {
        escolhido = dialogo->Escolhido;
        delete dialogo.data();
    }
    return escolhido;
}

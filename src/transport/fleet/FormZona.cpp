/*
 * Sets up the freight-zone screen by handing a data module and a description record to the shared
 * registration form, then adds copying, which re-reads the shown zone by its key.
 */
#include "transport/fleet/FormZona.h"

#include "core/forms/ControleCRUD.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ToolBar.h"
#include "transport/fleet/DMZona.h"

QPointer<TFormZona> FormZona;

namespace {

TDescricaoRegistroFrota DescricaoZona()
{
    TDescricaoRegistroFrota d;
    d.Nome = "FormZona";
    d.Caption = QStringLiteral("Manuteção de Zona de Frete");
    d.Titulo = QStringLiteral("ZONA DE FRETE [v20.07.07.01]");
    d.DicaListagem = QStringLiteral("Listagem de Zonas");
    d.CampoDescricao = QStringLiteral("zonades");
    d.ObjetoExclusao = QStringLiteral(" a Zona");
    d.TituloListagem = QStringLiteral("Zonas");
    // The one entry here is what Campo(0) returns as DBEditDescricao; putting another field before
    // it would shift that index.
    d.Campos = {{QStringLiteral("Descrição"), QStringLiteral("zonades")}};
    d.Botoes = bcPadrao | bcCopiar;
    return d;
}

} // namespace

TFormZona::TFormZona(QWidget *parent)
    : TFormRegistroFrota(parent, new TDmZona, DescricaoZona()), DBEditDescricao(Campo(0))
{
    tbCopiar->SetHint(QStringLiteral("Copia dados do registro"));
    tbCopiar->OnClick = {this, &TFormZona::tbCopiarClick};
    // Copying needs a current zone to read the key from, so the button is on only while consulting
    // with a record present.
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela estado) {
        tbCopiar->SetEnabled(estado == tetConsulta && Controle() && Controle()->PossuiRegistro());
    };
}

TFormZona::~TFormZona() = default;

TDmZona *TFormZona::DmZona() const
{
    // The cast holds because the constructor hands the base a TDmZona.
    return static_cast<TDmZona *>(Modulo());
}

void TFormZona::tbCopiarClick(QObject *)
{
    TRegraCopia regra;
    regra.ZeraChave = true;
    CopiaRegistro(DmZona()->DsZona, {}, QStringLiteral("select * from zona where zonacod = :0"),
                  DmZona()->QZona->FieldByName(QStringLiteral("zonacod")).Value(), regra);
}

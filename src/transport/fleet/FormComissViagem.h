#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBaseCRUD.h"

#include <QPointer>

class TDBGrid;
class TDMComissViagem;
class TEdit;
class TLabel;
class TPainelGRID;
class TSpeedButton;

// "Manutenção de Comissões de Frota": a region's trip commissions, one grid line per fleet
// category, chosen by "&Buscar" and edited through the item panel above the grid (TPainelGRID:
// the category code is the line's key, Enter in the value confirms the line). "Gravar" stores
// the region's lines together; closing while altering asks to save first. Opened by the form
// key "formcomissviagem"; one instance (FormComissViagem).
class TFormComissViagem : public TFormBaseCRUD, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormComissViagem(QWidget *parent = nullptr);
    ~TFormComissViagem() override;

    TEdit *EditRegiaoCod;
    TEdit *EditRegiaoDes;
    TEdit *EditCategCod;
    TSpeedButton *bbCategFrota;
    TEdit *EditCategDes;
    TEdit *EditVlFixo;
    TEdit *EditValor;
    TLabel *LabelCategoria;
    TLabel *LabelVlFixo;
    TLabel *LabelValor;
    TDBGrid *DBGridComissao;
    TPainelGRID *Painel;

    TDMComissViagem *DMComissViagem() const { return dm_; }
    // The region shown (0 when none).
    int Regiao() const { return regiao_; }
    // Shows the region's commissions, consulting.
    void AbreRegiao(int codigo);

    bool PossuiRegistro() override;
    std::unique_ptr<TControleCRUD> CriaControle() override;

    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void bbCategFrotaClick(QObject *sender);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void FormCreate(QObject *sender) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    // Gives every new line its key (the data module's GerarCodigos).
    void GerarCodigos();
    // Gives up the alteration: the lines back as stored.
    void DescartaAlteracoes();

private:
    TDMComissViagem *dm_ = nullptr;
    int regiao_ = 0;
};

extern QPointer<TFormComissViagem> FormComissViagem;

#pragma once

#include "platform/ui/Form.h"
#include "registrations/ConsultasExternas.h"

class TButton;
class TEdit;
class TPanel;

// "CONSULTA CNPJ RECEITA FEDERAL": the company register's data of a CNPJ, asked on the
// company-register service ("/v1/cnpj/" + the digits of Edit_CNPJ) by "Consultar" (JSON answer)
// and shown read-only. "Importar dados da Receita" closes the dialog with Importar set; Esc
// closes it without. The dialog writes nothing to the database: the caller puts the CNPJ into
// Edit_CNPJ, shows it modally and copies the result edits when Importar is set.
class TFormConsultaCNPJReceita2 : public TForm
{
    Q_OBJECT
public:
    explicit TFormConsultaCNPJReceita2(QWidget *parent = nullptr,
                                       const TServicosConsulta &servicos = TServicosConsulta::Le());

    TPanel *PanelTitulo;
    TEdit *Edit_CNPJ;
    TButton *bbComsultar;
    TEdit *Edit_Inscricao;
    TEdit *Edit_Situacao;
    TEdit *Edit_DtSituacao;
    TEdit *Edit_DtAbertura;
    TEdit *Edit_Nome;
    TEdit *Edit_Fantasia;
    TEdit *Edit_Endereco;
    TEdit *Edit_Numero;
    TEdit *Edit_Complemento;
    TEdit *Edit_Cep;
    TEdit *Edit_Fone;
    TEdit *Edit_email;
    TEdit *Edit_Bairro;
    TEdit *Edit_Minicipio;
    TEdit *Edit_UF;
    TButton *bbImportar;

    // Set by "Importar dados da Receita".
    bool Importar = false;

    void bbComsultarClick(QObject *sender);
    void bbImportarClick(QObject *sender);

private:
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    TServicosConsulta servicos_;
};

#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TBitBtn;
class TDataSource;
class TDBGrid;
class TEdit;
class TPanel;
class TQuery;
class TRadioGroup;
class TSpeedButton;

// The page "Relação" of the driver and checker screens: the people of the role listed by
// category ("Categoria", code with list and description) and situation ("Todos ", "Ativo",
// "Inativo"), "Qtde Total: " under the grid, exported to the desktop and printed with the
// report project "RelMotSintetico.RAV" (the list handed to it as "RvQRelMot"). People without
// a category are not listed. The filters are bound, never written into the statement.
class TRelacaoPessoalFrota : public QObject
{
    Q_OBJECT
public:
    struct Definicao
    {
        // The statement for the situation's condition (" and parsit = 'A' ", " and parsit =
        // 'I' " or empty) and the category's (" and crcod = :0 " or empty).
        std::function<QString(const QString &situacao, const QString &categoria)> SQL;
        QString PrefixoExportacao; // the file name before the server's date and time
        bool ImprimeData = false;  // "Data" (the company's city and the date) given to the report
    };

    TRelacaoPessoalFrota(QWidget *pagina, const Definicao &definicao);
    ~TRelacaoPessoalFrota() override;

    TEdit *EditCategoria;
    TSpeedButton *bbCategoria;
    TEdit *EditCategoriaDes;
    TRadioGroup *RadioGroupSituacao;
    TBitBtn *bbSelecionar;
    TBitBtn *BitBtn2; // export
    TBitBtn *bbImprCob;
    TDBGrid *DBGridRelacao;
    TPanel *PanelQtde;

    // The list of the last "&Selecionar" (nullptr before).
    TQuery *QRelacao() const { return relacao_.get(); }

    void bbSelecionarClick(QObject *sender);
    void BitBtn2Click(QObject *sender);
    void bbImprCobClick(QObject *sender);

private:
    Definicao def_;
    TDataSource *ds_;
    std::unique_ptr<TQuery> relacao_;
};

// Registers the report project "RelMotSintetico.RAV": the company header, "Data" when given,
// one line per person of "RvQRelMot" (code, name, CNPJ/CPF, mobile, category, licence class)
// and "Qtde" at the end.
void RegistrarProjetoRelMotSintetico();

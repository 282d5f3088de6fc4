-- Every table of the delivered database. Rules:
-- * KeyId INTEGER PRIMARY KEY in every table: tables the program numbers (largest + 1)
--   fail loudly on a clash; the others are numbered by the database.
-- * Text compares without regard to case (COLLATE NOCASE), as users expect from lists
--   and searches.
-- * Times are text "YYYY-MM-DD HH:MM:SS" so that month and day criteria compare text.
-- * Long text (memo) is LONGTEXT, which keeps text affinity.
-- * Number columns hold numbers only: a CHECK on the stored value's class refuses text
--   (even '') that the column's affinity could not turn into a number, as the original
--   engine refused a type mismatch. The program adds the same CHECK to number columns it
--   adds or retypes.
-- * User-defined columns d1 ... d64 are added by the program, not here.

CREATE TABLE CustomerData (
  KeyId INTEGER PRIMARY KEY,
  CustomerName VARCHAR(100) COLLATE NOCASE,
  Address VARCHAR(255) COLLATE NOCASE,
  ZIPCode VARCHAR(20) COLLATE NOCASE,
  Contact VARCHAR(50) COLLATE NOCASE,
  Phone VARCHAR(100) COLLATE NOCASE,
  Mobile VARCHAR(100) COLLATE NOCASE,
  Fax VARCHAR(100) COLLATE NOCASE,
  Province VARCHAR(50) COLLATE NOCASE,
  City VARCHAR(50) COLLATE NOCASE,
  Homepage VARCHAR(255) COLLATE NOCASE,
  Email VARCHAR(255) COLLATE NOCASE,
  Handler VARCHAR(50) COLLATE NOCASE,
  FDSource VARCHAR(50) COLLATE NOCASE,
  FDLevel VARCHAR(50) COLLATE NOCASE,
  Comment LONGTEXT COLLATE NOCASE,
  IsReseller INTEGER DEFAULT 0 CHECK (typeof(IsReseller) IN ('integer','null')),
  IsProvider INTEGER DEFAULT 0 CHECK (typeof(IsProvider) IN ('integer','null')),
  CustomerClass INTEGER DEFAULT 0 CHECK (typeof(CustomerClass) IN ('integer','null')),
  ClassPath VARCHAR(255) COLLATE NOCASE,
  Category VARCHAR(50) COLLATE NOCASE,
  RegTime VARCHAR(19),
  LastTime VARCHAR(19)
);
CREATE INDEX CustomerData_ClassPath ON CustomerData(ClassPath);
CREATE INDEX CustomerData_Phone ON CustomerData(Phone);
CREATE INDEX CustomerData_Mobile ON CustomerData(Mobile);
-- The customer lists show the latest first, ties by key, all of them (customers or
-- providers: the index answers IsProvider itself while passing over rows) or one
-- handler's; a page from the last row shown starts in the index at (LastTime, KeyId).
CREATE INDEX CustomerData_LastTime ON CustomerData(LastTime, KeyId, IsProvider);
CREATE INDEX CustomerData_Handler ON CustomerData(Handler, LastTime, KeyId);

CREATE TABLE CustomerClass (
  KeyId INTEGER PRIMARY KEY,
  ParentId INTEGER DEFAULT 0 CHECK (typeof(ParentId) IN ('integer','null')),
  Name VARCHAR(100) COLLATE NOCASE,
  ClassPath VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE StockClass (
  KeyId INTEGER PRIMARY KEY,
  ParentId INTEGER DEFAULT 0 CHECK (typeof(ParentId) IN ('integer','null')),
  Name VARCHAR(100) COLLATE NOCASE,
  ClassPath VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE ApplianceClass (
  KeyId INTEGER PRIMARY KEY,
  ParentId INTEGER DEFAULT 0 CHECK (typeof(ParentId) IN ('integer','null')),
  Name VARCHAR(100) COLLATE NOCASE,
  ClassPath VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE ProductClass (
  KeyId INTEGER PRIMARY KEY,
  ParentId INTEGER DEFAULT 0 CHECK (typeof(ParentId) IN ('integer','null')),
  Name VARCHAR(100) COLLATE NOCASE,
  ClassPath VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE ContactData (
  KeyId INTEGER PRIMARY KEY,
  Name VARCHAR(50) COLLATE NOCASE,
  CustomerId INTEGER CHECK (typeof(CustomerId) IN ('integer','null')),
  CustomerName VARCHAR(100) COLLATE NOCASE,
  Mobile VARCHAR(100) COLLATE NOCASE,
  Phone VARCHAR(100) COLLATE NOCASE,
  Email VARCHAR(255) COLLATE NOCASE,
  ICQ VARCHAR(50) COLLATE NOCASE,
  NetCodeClass VARCHAR(50) COLLATE NOCASE,
  NetCode VARCHAR(100) COLLATE NOCASE
);
CREATE INDEX ContactData_CustomerId ON ContactData(CustomerId);

CREATE TABLE OrderData (
  KeyId INTEGER PRIMARY KEY,
  CustomerId INTEGER CHECK (typeof(CustomerId) IN ('integer','null')),
  CustomerName VARCHAR(100) COLLATE NOCASE,
  Handler VARCHAR(50) COLLATE NOCASE,
  ProductName VARCHAR(100) COLLATE NOCASE,
  SerialCode VARCHAR(255) COLLATE NOCASE,
  Price DOUBLE CHECK (typeof(Price) IN ('integer','real','null')),
  Carriage DOUBLE CHECK (typeof(Carriage) IN ('integer','real','null')),
  FDTotal DOUBLE CHECK (typeof(FDTotal) IN ('integer','real','null')),
  Quantity INTEGER CHECK (typeof(Quantity) IN ('integer','null')),
  Bank VARCHAR(50) COLLATE NOCASE,
  FDTime VARCHAR(19),
  Comment LONGTEXT COLLATE NOCASE
);
CREATE INDEX OrderData_CustomerId ON OrderData(CustomerId);

CREATE TABLE PurchaseData (
  KeyId INTEGER PRIMARY KEY,
  CustomerId INTEGER CHECK (typeof(CustomerId) IN ('integer','null')),
  CustomerName VARCHAR(100) COLLATE NOCASE,
  StockName VARCHAR(100) COLLATE NOCASE,
  SerialCode VARCHAR(255) COLLATE NOCASE,
  Price DOUBLE CHECK (typeof(Price) IN ('integer','real','null')),
  Carriage DOUBLE CHECK (typeof(Carriage) IN ('integer','real','null')),
  FDTotal DOUBLE CHECK (typeof(FDTotal) IN ('integer','real','null')),
  Quantity INTEGER CHECK (typeof(Quantity) IN ('integer','null')),
  FDTime VARCHAR(19),
  Comment VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX PurchaseData_CustomerId ON PurchaseData(CustomerId);

CREATE TABLE StockChance (
  KeyId INTEGER PRIMARY KEY,
  CustomerId INTEGER CHECK (typeof(CustomerId) IN ('integer','null')),
  CustomerName VARCHAR(100) COLLATE NOCASE,
  StockClass INTEGER DEFAULT 0 CHECK (typeof(StockClass) IN ('integer','null')),
  ClassPath VARCHAR(255) COLLATE NOCASE,
  Name VARCHAR(100) COLLATE NOCASE,
  Price DOUBLE CHECK (typeof(Price) IN ('integer','real','null')),
  Comment VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX StockChance_CustomerId ON StockChance(CustomerId);

CREATE TABLE TraceData (
  KeyId INTEGER PRIMARY KEY,
  CustomerId INTEGER CHECK (typeof(CustomerId) IN ('integer','null')),
  CustomerName VARCHAR(100) COLLATE NOCASE,
  Contact VARCHAR(50) COLLATE NOCASE,
  Handler VARCHAR(50) COLLATE NOCASE,
  Title VARCHAR(255) COLLATE NOCASE,
  FDTime VARCHAR(19),
  FDText LONGTEXT COLLATE NOCASE
);
CREATE INDEX TraceData_CustomerId ON TraceData(CustomerId);

CREATE TABLE TrackPlan (
  KeyId INTEGER PRIMARY KEY,
  CustomerId INTEGER CHECK (typeof(CustomerId) IN ('integer','null')),
  CustomerName VARCHAR(100) COLLATE NOCASE,
  Contact VARCHAR(50) COLLATE NOCASE,
  Handler VARCHAR(50) COLLATE NOCASE,
  Title VARCHAR(255) COLLATE NOCASE,
  PlanTime VARCHAR(19),
  Comment LONGTEXT COLLATE NOCASE
);
CREATE INDEX TrackPlan_CustomerId ON TrackPlan(CustomerId);

-- UserPass holds an Argon2id hash; rows written by other programs may hold clear text.
CREATE TABLE UserData (
  KeyId INTEGER PRIMARY KEY,
  UserName VARCHAR(50) COLLATE NOCASE,
  UserPass VARCHAR(255),
  Privilege LONGTEXT COLLATE NOCASE
);

CREATE TABLE PayMode (
  KeyId INTEGER PRIMARY KEY,
  Name VARCHAR(50) COLLATE NOCASE
);

CREATE TABLE ProductData (
  KeyId INTEGER PRIMARY KEY,
  Name VARCHAR(100) COLLATE NOCASE,
  Provider VARCHAR(100) COLLATE NOCASE,
  Model VARCHAR(100) COLLATE NOCASE,
  Price DOUBLE CHECK (typeof(Price) IN ('integer','real','null')),
  URL VARCHAR(255) COLLATE NOCASE,
  Comment VARCHAR(255) COLLATE NOCASE,
  ProductClass INTEGER DEFAULT 0 CHECK (typeof(ProductClass) IN ('integer','null')),
  ClassPath VARCHAR(255) COLLATE NOCASE,
  LastTime VARCHAR(19)
);

CREATE TABLE Appliance (
  KeyId INTEGER PRIMARY KEY,
  Name VARCHAR(100) COLLATE NOCASE,
  Provider VARCHAR(100) COLLATE NOCASE,
  Model VARCHAR(100) COLLATE NOCASE,
  SerialCode VARCHAR(100) COLLATE NOCASE,
  Claimer VARCHAR(50) COLLATE NOCASE,
  Comment VARCHAR(255) COLLATE NOCASE,
  ApplianceClass INTEGER DEFAULT 0 CHECK (typeof(ApplianceClass) IN ('integer','null')),
  ClassPath VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE WageData (
  KeyId INTEGER PRIMARY KEY,
  WageTerm VARCHAR(7),
  StaffName VARCHAR(50) COLLATE NOCASE,
  Department VARCHAR(50) COLLATE NOCASE,
  JobTitle VARCHAR(50) COLLATE NOCASE,
  BaseWage DOUBLE CHECK (typeof(BaseWage) IN ('integer','real','null')),
  WageComment LONGTEXT COLLATE NOCASE
);
CREATE INDEX WageData_WageTerm ON WageData(WageTerm);

CREATE TABLE CustomizeField (
  KeyId INTEGER PRIMARY KEY,
  TableName VARCHAR(50) COLLATE NOCASE,
  FieldName VARCHAR(50) COLLATE NOCASE,
  Caption VARCHAR(100) COLLATE NOCASE,
  DataType INTEGER DEFAULT 200 CHECK (typeof(DataType) IN ('integer','null')),
  Nullable INTEGER DEFAULT 1 CHECK (typeof(Nullable) IN ('integer','null')),
  DefaultValue VARCHAR(255) COLLATE NOCASE,
  ForeignKey LONGTEXT COLLATE NOCASE,
  Description VARCHAR(255) COLLATE NOCASE
);

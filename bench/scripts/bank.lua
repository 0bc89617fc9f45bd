-- A bank of accounts moving money in whole cents: methods that call each
-- other, fields counted up in loops, a fee and interest now and then.
local Account = {}
Account.__index = Account

function Account.new(opening)
  return setmetatable({balance = opening, deposits = 0, withdrawals = 0, refused = 0}, Account)
end

function Account:CanWithdraw(amount) return amount > 0 and amount <= self.balance end

function Account:Deposit(amount)
  self.balance = self.balance + amount
  self.deposits = self.deposits + 1
  return self.balance
end

function Account:Withdraw(amount)
  if not self:CanWithdraw(amount) then
    self.refused = self.refused + 1
    return false
  end
  self.balance = self.balance - amount
  self.withdrawals = self.withdrawals + 1
  return true
end

function Account:TransferTo(other, amount)
  if self:Withdraw(amount) then
    other:Deposit(amount)
    return true
  end
  return false
end

function Account:AddInterest(rate)
  local interest = self.balance * rate // 10000
  if interest > 0 then self:Deposit(interest) end
end

local Bank = {}
Bank.__index = Bank

function Bank.new(n)
  local bank = setmetatable({count = n, seed = 11, moved = 0, accounts = {}}, Bank)
  for i = 0, n - 1 do bank.accounts[i + 1] = Account.new(1000 + i * 10) end
  return bank
end

function Bank:Next(limit)
  self.seed = (self.seed * 1103515245 + 12345) & 0x7fffffff
  return (self.seed >> 8) % limit
end

function Bank:Day()
  for i = 1, 2000 do
    local from = self.accounts[self:Next(self.count) + 1]
    local to = self.accounts[self:Next(self.count) + 1]
    local amount = self:Next(500) + 1
    if from:TransferTo(to, amount) then self.moved = self.moved + amount end
  end
  for i = 1, self.count do
    local a = self.accounts[i]
    if a.balance < 100 then a:Deposit(200) end
    a:AddInterest(3)
  end
end

function Bank:Total()
  local total = 0
  for i = 1, self.count do total = total + self.accounts[i].balance end
  return total
end

local bank = Bank.new(500)
for day = 1, 300 do bank:Day() end
local deposits, withdrawals, refused = 0, 0, 0
for i = 1, bank.count do
  local a = bank.accounts[i]
  deposits = deposits + a.deposits
  withdrawals = withdrawals + a.withdrawals
  refused = refused + a.refused
end
print(bank:Total() .. " " .. bank.moved .. " " .. deposits .. " " .. withdrawals .. " " .. refused)

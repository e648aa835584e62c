subroutine setflags
  implicit none
  integer :: module_flag, user
  module_flag = 1
  user = 2
  print *, module_flag, user
end subroutine setflags

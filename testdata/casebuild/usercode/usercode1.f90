! Second template: marker lines replaced, other lines copied.
!----------------------------
!- User Field
!----------------------------
   REAL(4),POINTER :: HeatField(:,:,:)
   REAL(4),POINTER :: heat_flux_through_the_faces_of_the_cell_in_watts_per_m2(&
      :,:,:)
!----------------------------
!- User Variables
!----------------------------
  TYPE(TUserVariant) :: HEATFLUX
  REAL(4) :: Scale = 1.0
  !&DEFUD after blanks is no marker
!----------------------------
!- User Subroutines
!----------------------------
  subroutine ScaleAll()
    HeatField = HeatField * Scale
  end subroutine ScaleAll
!----------------------------
!- VF PINIT
!----------------------------
  subroutine PInit()
  end subroutine PInit
!----------------------------
!- VF BUNDLEFACE
!----------------------------
  subroutine BundleFace()
  end subroutine BundleFace
!----------------------------
!- VF ONINITROUTINE
!----------------------------
  subroutine OnInitRoutine()
    HeatField = 0.0
  end subroutine OnInitRoutine
 EXTERNAL USERSTOP
 EXTERNAL initial_velocity_of_the_gas_along_the_first_axis_of_the_grid
 EXTERNAL TurbulentEnergy
   CALL acSetObjVariantSub('PHI.INIT',    1,    0,PInit)
   CALL acSetObjVariantSub('PHI.INIT',    2,    0,&
      initial_velocity_of_the_gas_along_the_first_axis_of_the_grid)
   CALL acSetFSmodelVirtual(  1,BundleFace)
   FTKEFUN => TurbulentEnergy
   FOnInit           => OnInitRoutine
   FOnStop           => USERSTOP
   CALL acSetOneVariantSub('HEATFLUX',HEATFLUX,PInit)
   CALL stkAllocCells('HeatField',HeatField)
   CALL stkAllocCells(&
      'heat_flux_through_the_faces_of_the_cell_in_watts_per_m2',&
      heat_flux_through_the_faces_of_the_cell_in_watts_per_m2)
   CALL stkFREECells(HeatField)
   CALL stkFREECells(heat_flux_through_the_faces_of_the_cell_in_watts_per_m2)
 EXTERNAL initial_velocity_of_the_gas_along_the_first_axis_of_the_grid
 EXTERNAL TurbulentEnergy
! xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
end

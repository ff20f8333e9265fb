import { create } from 'zustand'

interface ErrorState {
  /** Every failed call of this run of the page, oldest first; never shortened. */
  currentBackendErrors: unknown[]
  setCurrentBackendError: (error: unknown) => void
}

export const ErrorStore = create<ErrorState>()((set) => ({
  currentBackendErrors: [],
  setCurrentBackendError: (error) =>
    set((state) => ({ currentBackendErrors: [...state.currentBackendErrors, error] })),
}))

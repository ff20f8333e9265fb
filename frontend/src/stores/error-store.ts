import { create } from 'zustand'

interface ErrorState {
  /** Every failed call of this run of the page, oldest first; never shortened. */
  currentBackendErrors: unknown[]
  appendError: (error: unknown) => void
}

export const ErrorStore = create<ErrorState>()((set) => ({
  currentBackendErrors: [],
  appendError: (error) =>
    set((state) => ({ currentBackendErrors: [...state.currentBackendErrors, error] })),
}))
